// DataTestFixture — a clean player-data world per test: memory host, temp user defaults, fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HostBridge.h"
#include "data/GameData.h"
#include "data/MemoryHost.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/MainThreadQueue.h"
#include "support/TestWorld.h"

// Gives every test an empty temp folder, a fresh user defaults database inside it, a memory host
// registered with HostBridge and a calendar fixed at day 100 of 2014. GameData, UserRecord,
// UserDefault and the host registration are shared by the whole process, so SetUp and TearDown
// reset them around each test. A test may register another host, but must put this one back or
// clear it before its own goes away.
class DataTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time out of
        // each other's folders.
        _dir = std::filesystem::temp_directory_path() /
               ("fizzlark-data-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(testsupport::processId()));
        // A process id can come round again, so a folder left by an earlier run is emptied first.
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        engine::UserDefault::resetForTesting();
        engine::UserDefault::setDatabasePath((_dir / "userdefault.sqlite").string());
        HostBridge::setHost(&host);
        UserRecord::resetForTesting();
        UserRecord::setReportUrl(""); // reports off unless a test turns them on
        setDay(100, 114);
        _sink =
            engine::log::addSink([this](engine::LogLevel, const std::string& l) { logLines.push_back(l); });
    }

    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        engine::log::removeSink(_sink);
        GameData::setSaveFailureHandler(nullptr);
        GameData::resetForTesting();
        UserRecord::resetForTesting();
        UserRecord::setReportUrl("http://127.0.0.1:8088");
        engine::HttpClient::destroyInstance();
        engine::MainThreadQueue::getInstance()->clear();
        engine::UserDefault::resetForTesting();
        HostBridge::setHost(nullptr);
        std::filesystem::remove_all(_dir);
    }

    // The calendar reads this day of the year and year since 1900 from now on.
    void setDay(int yday, int year) {
        _yday = yday;
        _year = year;
        // The day and year are captured by value, so a later call replaces the clock instead of
        // changing one in use. The other fields of the tm stay zero.
        UserRecord::setClock([yday, year] {
            std::tm t{};
            t.tm_yday = yday;
            t.tm_year = year;
            return t;
        });
    }

    // A new process start: the store and the record are loaded again from what was kept.
    GameData* restart() {
        // The host and the files in the folder are left alone, as they stand for what was kept.
        // Callers should go on with the returned pointer, not one taken before the restart.
        GameData::resetForTesting();
        UserRecord::resetForTesting();
        setDay(_yday, _year);
        engine::UserDefault::resetForTesting();
        return GameData::instance();
    }

    // Searches all lines since SetUp, so a message from an earlier step of the same test matches
    // too.
    bool logged(const std::string& fragment) const {
        for (const auto& l : logLines) {
            if (l.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::filesystem::path dir() const { return _dir; }

    MemoryHost host;
    std::vector<std::string> logLines;

private:
    std::filesystem::path _dir;
    int _sink = 0;
    int _yday = 0, _year = 0;
};
