#pragma once
// The pattern as a document of the window around TForm1: that window asks
// before unsaved changes are replaced and learns which file the pattern was
// loaded from or saved to. A form standing alone has none of this.

#include <QString>

class PatternDocument {
public:
    virtual ~PatternDocument() = default;

    // Asks about unsaved changes before the pattern is replaced; false when
    // the user cancelled (nothing may change then).
    virtual bool MayReplacePattern() = 0;
    virtual void PatternLoaded(const QString& path) = 0;
    virtual void PatternSaved(const QString& path) = 0;
};
