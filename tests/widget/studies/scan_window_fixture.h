#pragma once
// A fresh main window with the studies for every finger-scan test, shown on
// the offscreen screen, the message boxes recorded, the window's finger
// studies at hand, and Export Picture… as a user answers its dialog.

#include "app/shell/app_settings.h"
#include "app/shell/main_window.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/studies.h"
#include "modal_answer.h"
#include "study_action.h"
#include "toolkit/message_box.h"

#include <QFileDialog>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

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

    // File > Export Picture… to path, the name typed into its dialog.
    void ExportPicture(const QString& path)
    {
        WhenModalOpens<QFileDialog>([path](QFileDialog* dialog) {
            TypeFileName(dialog, path);
            static_cast<QDialog*>(dialog)->accept();
        });
        window->Actions().exportPicture->trigger();
    }

    std::unique_ptr<MainWindow> window;
    FingerScanStudies* studies = nullptr;
    QStringList messages;

private:
    BoxHandler oldHandler_;
};
