#pragma once
// View > Field Cross-Section: the picture of the last capacitance run's
// field (render/field_section_picture.h), the same drawing quorvane-calc
// --field-png writes, in a window of its own that fills it at any size, with
// "Save Picture…" for PNG, SVG or PDF.

#include "field_section/field_sections.h"
#include "render/picture_options.h"

#include <QWidget>
#include <string>

class QPushButton;

class FieldSectionWindow : public QWidget {
public:
    FieldSectionWindow(QWidget* parent, FieldSections sections);

    // Shows another run's sections in place of these.
    void Show(FieldSections sections);
    const FieldSections& Sections() const { return sections_; }

    bool SavePicture(
        const QString& path, std::string& error, const PictureOptions& options = {}) const;

    // Another layout was loaded: the title says the picture is the previous
    // layout's.
    void MarkAsPreviousLayout();
    bool MarkedAsPreviousLayout() const { return previousLayout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The button stays in the top right corner.
    void resizeEvent(QResizeEvent* event) override;

private:
    void AskAndSavePicture();
    QString Title() const;

    QPushButton* save_;
    FieldSections sections_;
    bool previousLayout_ = false;
};
