#pragma once
// Which file the pattern belongs to at each position of the undo stack.
//
// A load is a step on the undo stack like a paint stroke; undoing it brings
// back the previous layout, which belongs to the previous file (or to none).
// So the file name is kept per stretch of the stack: a load starts a new
// stretch at the stack's index after it, a save names the stretch the current
// index lies in. Stretches beyond the stack's end (a redo branch discarded by
// a new step) are forgotten.

#include <QString>
#include <vector>

class UndoFileNames {
public:
    // path was loaded; the stack's index is now index.
    void Loaded(int index, const QString& path);
    // The pattern at index was saved as path.
    void Saved(int index, const QString& path);
    // The file of the pattern at index, of a stack holding count steps;
    // empty for a pattern that has no file.
    QString At(int index, int count);

private:
    struct Stretch {
        int from; // the first index the name holds for
        QString path;
    };
    std::vector<Stretch> stretches_; // by rising from
};
