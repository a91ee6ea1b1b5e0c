// File > New starts the database builder beside the planner without waiting
// for it, and says so when the builder is not there. A stand-in builder in
// the program folder records that it ran.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "app/main.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"

namespace {

namespace fs = std::filesystem;

using MainDbWiz = TMainWindowFixture;

TEST_F(MainDbWiz, NewStartsTheBuilderOrSaysItIsMissing)
{
    auto w = Start();
    {
        TScriptedMessageBoxes boxes;
        w->Action("ActionDbWiz")->trigger();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "Cannot create database. Kvxdbwiz.exe not found in KVX path!");
        EXPECT_EQ(boxes.Last().Flags, static_cast<unsigned>(MB_ICONERROR));
        EXPECT_EQ(boxes.Last().Caption, w->ApplicationTitle());
    }

    // The stand-in waits a moment before it writes its mark: the command
    // must come back before that, as it does not wait for the builder.
    const std::string mark = scratch_->File("started");
    const std::string builder = programDir_->File("kvxdbwiz");
    WriteFileText(builder, "#!/bin/sh\nsleep 1\necho \"$#\" > '" + mark + "'\n");
    ::chmod(builder.c_str(), 0755);

    TScriptedMessageBoxes boxes;
    QElapsedTimer timer;
    timer.start();
    w->Action("ActionDbWiz")->trigger();
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(boxes.Count(), 0u);
    while (!fs::exists(mark) || ReadFileText(mark).empty()) {
        ASSERT_LT(timer.elapsed(), 20000) << "the builder never ran";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(ReadFileText(mark), "0\n");  // no arguments
}

}  // namespace
