#pragma once
// A main window with answered dialogs and questions, and small picture files in a sandbox.

#include "tests/editor/editorfixture.h"

namespace slidora::test {

/// A main window whose open and save dialogs are scripted, with answered questions.
class DocumentTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        makeMainWindow();
        showCommands->setDialogs(&dialogs);
    }

    ShowFileCommands& commands() { return *showCommands; }
    const SlideShowList& show() { return main->document().slides(); }
    QString imageOf(int position) {
        return QString::fromStdString(show().slide(position).ImageFile.str());
    }

    ScriptedDialogs dialogs;
};

} // namespace slidora::test
