// The set-up the main window's tests share: a data folder emptied before
// each test, a program folder with an empty maps folder (no base map unless
// a test puts one there), a scratch folder, and scoped answers to the modal
// dialogs the window runs through the modal seam.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "map/ui/Globe3.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "core/kvxutils.h"
#include "tests/common/testutil.h"
#include "tools/gennavdb_lib.h"

class TMainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(GetDataFolder()))
            fs::remove_all(entry.path());
        // The scratch folders live in the data folder: made after it was emptied.
        programDir_ = std::make_unique<TTempDir>();
        scratch_ = std::make_unique<TTempDir>();
        const char* program = std::getenv("KVX_PROGRAM_DIR");
        savedProgramDir_ = program ? program : "";
        fs::create_directories(programDir_->File("maps"));
        ::setenv("KVX_PROGRAM_DIR", programDir_->Path().c_str(), 1);
        savedTitle_ = GetApplicationTitle();
    }
    void TearDown() override
    {
        ::setenv("KVX_PROGRAM_DIR", savedProgramDir_.c_str(), 1);
        SetApplicationTitle(savedTitle_);
    }

    // The window shown offscreen; Width and Height 0 keep its own size. The
    // window takes its title from the application's, which an earlier
    // window of the same test may have extended by a plan's name.
    std::unique_ptr<TfrmKvxMain> Start(int Width = 0, int Height = 0)
    {
        SetApplicationTitle(savedTitle_);
        auto w = std::make_unique<TfrmKvxMain>();
        if (Width > 0 && Height > 0)
            w->resize(Width, Height);
        w->show();
        return w;
    }

    // The window on a flat map at 100 pixels a degree centred on Lon, Lat
    // (degrees), without scroll bars, so the map's centre is the widget's;
    // the current-navaid panel shown.
    std::unique_ptr<TfrmKvxMain> StartFlatMap(double Lon, double Lat)
    {
        auto w = Start(1000, 800);
        w->Action("ActionSsNone")->trigger();
        w->Action("ActionCartesian")->trigger();
        w->Map->SetZoom(100.0L / GlobeUnitsPerDegree);
        w->Map->CenterOn(static_cast<int32_t>(std::lround(Lon * GlobeUnitsPerDegree)),
                         static_cast<int32_t>(std::lround(Lat * GlobeUnitsPerDegree)));
        w->CurrentNavaidDockPanel->show();
        return w;
    }

    // A small generated navigation database in the scratch folder.
    std::string MakeDatabase(const std::string& Name, uint64_t Seed = 1)
    {
        TGenNavDbOptions options;
        options.Seed = Seed;
        options.Airports = 20;
        options.Vors = 10;
        options.Ndbs = 10;
        options.Ils = 5;
        options.Waypoints = 60;
        options.Centres = 2;
        const std::string path = scratch_->File(Name);
        EXPECT_EQ(GenerateNavDatabase(options, path), 0);
        return path;
    }

    std::unique_ptr<TTempDir> programDir_;
    std::unique_ptr<TTempDir> scratch_;
    std::string savedProgramDir_;
    std::string savedTitle_;
};

// Installs a modal runner for the scope, counting the dialogs it answers.
class TAnswerDialogs {
public:
    explicit TAnswerDialogs(std::function<int(QDialog&)> Answer)
    {
        previous_ = SetModalRunner([this, Answer](QDialog& d) {
            ++Runs;
            return Answer(d);
        });
    }
    ~TAnswerDialogs() { SetModalRunner(previous_); }
    TAnswerDialogs(const TAnswerDialogs&) = delete;
    TAnswerDialogs& operator=(const TAnswerDialogs&) = delete;
    int Runs = 0;

private:
    TModalRunner previous_;
};

// Answers every file dialog of the scope with the given files and, when
// FilterIndex is not 0, the filter at that position (counted from 1); other
// dialogs are cancelled. Remembers the name filters the last dialog offered.
class TPickFiles {
public:
    explicit TPickFiles(std::vector<std::string> Files, int FilterIndex = 0)
    {
        previous_ = SetModalRunner([this, Files, FilterIndex](QDialog& dialog) {
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            ++Runs;
            Filters = files->nameFilters();
            if (FilterIndex > 0 && FilterIndex <= Filters.size())
                files->selectNameFilter(Filters[FilterIndex - 1]);
            QStringList names;
            for (const std::string& f : Files)
                names << QString::fromStdString(f);
            files->setDirectory(QFileInfo(names.front()).absolutePath());
            QString joined;
            for (const QString& n : names)
                joined += "\"" + QFileInfo(n).fileName() + "\" ";
            files->selectFile(names.size() == 1 ? names.front() : joined.trimmed());
            return int(QDialog::Accepted);
        });
    }
    ~TPickFiles() { SetModalRunner(previous_); }
    TPickFiles(const TPickFiles&) = delete;
    TPickFiles& operator=(const TPickFiles&) = delete;
    int Runs = 0;
    QStringList Filters;

private:
    TModalRunner previous_;
};
