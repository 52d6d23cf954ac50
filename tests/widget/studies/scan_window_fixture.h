#pragma once
// A fresh main window with the studies for every finger-scan test, shown on
// the offscreen screen, the message boxes recorded, the window's finger
// studies at hand, and the picture dialogs (Export Picture…, Save Map
// Picture…, Save Picture…) as a user answers them.

#include "app/shell/app_settings.h"
#include "app/shell/main_window.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/studies.h"
#include "modal_answer.h"
#include "study_action.h"
#include "toolkit/message_box.h"

#include <QFileDialog>
#include <QSpinBox>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class ScanWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldHandler_ = SetMessageBoxHandler([this](const QString& text) { messages << text; });
        // Every test's dialogs start from their defaults, whatever an
        // earlier one chose.
        AppSettings().remove(QStringLiteral("studies"));
        window = std::make_unique<MainWindow>(AddStudies);
        studies = static_cast<FingerScanStudies*>(
            window->findChild<QObject*>(QStringLiteral("fingerScanStudies")));
        ASSERT_NE(studies, nullptr);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxHandler(oldHandler_);
        PatternGrid = {};
    }

    QAction* Action(const QString& text) const { return ::StudyAction(*window, text); }

    // The next picture dialog answered with path, the name typed into it,
    // and when given the resolution and then the size typed into its fields.
    static void AnswerPictureDialog(
        const QString& path, std::optional<QSize> size = {}, std::optional<int> dpi = {})
    {
        WhenModalOpens<QFileDialog>([path, size, dpi](QFileDialog* dialog) {
            const auto field = [dialog](const char* name) {
                auto* box = dialog->findChild<QSpinBox*>(QLatin1String(name));
                EXPECT_NE(box, nullptr) << name;
                return box;
            };
            if (dpi)
                field("pictureDpi")->setValue(*dpi);
            if (size) {
                field("pictureWidth")->setValue(size->width());
                field("pictureHeight")->setValue(size->height());
            }
            TypeFileName(dialog, path);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    // File > Export Picture… to path, at its own size.
    void ExportPicture(const QString& path)
    {
        AnswerPictureDialog(path);
        window->Actions().exportPicture->trigger();
    }

    // Study > Save Map Picture… to path, at its own size.
    void SaveMapPicture(const QString& path)
    {
        AnswerPictureDialog(path);
        ASSERT_TRUE(studies->SaveMapPictureAction()->isEnabled());
        studies->SaveMapPictureAction()->trigger();
    }

    std::unique_ptr<MainWindow> window;
    FingerScanStudies* studies = nullptr;
    QStringList messages;

private:
    BoxHandler oldHandler_;
};
