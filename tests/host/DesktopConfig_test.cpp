// The config files: which one wins, what a line may say, and what is skipped with a warning.
#include "host/desktop/DesktopConfig.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Points $XDG_CONFIG_HOME at a folder of the test's own for its lifetime.
class ConfigHome {
public:
    // Copies the old value before setenv, which may invalidate the pointer getenv returned.
    explicit ConfigHome(const std::string& dir) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            _old = old;
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    // A variable that was not set before is removed again rather than left as an empty string,
    // since the two are different states for whoever reads it next.
    ~ConfigHome() {
        if (_old) {
            setenv("XDG_CONFIG_HOME", _old->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

private:
    // Without a value when the variable was not set; a variable set to nothing is kept as an empty
    // string.
    std::optional<std::string> _old;
};

// Makes the parent folders first, as ofstream creates none. The temporary stream closes at the end
// of its statement, so the text is on disk before the loader reads it.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(DesktopConfig, TheDataFolderWinsThenTheUserConfig) {
    struct Case {
        const char* what;
        const char* dataFile; // null: no such file
        const char* userFile;
        const char* reportUrl;
    } cases[] = {
        {"no files: no reports", nullptr, nullptr, ""},
        {"user config only", nullptr, "report-url = http://reports.example:8080\n",
         "http://reports.example:8080"},
        {"data folder first", "report-url=https://a.example/\n", "report-url = http://b.example\n",
         "https://a.example/"},
        {"an empty URL in the data folder turns them off", "report-url =\n",
         "report-url = http://b.example\n", ""},
        {"comments, blanks, unknown keys and bad lines are skipped",
         "# reports\n\n  colour = blue\nnot a setting\nreport-url = file:///etc/passwd\n",
         "  report-url = http://b.example  \n", "http://b.example"},
    };
    // An empty URL is an answer and ends the search, while the refused file: URL of the last case
    // counts as no answer, so the user's file is still asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file of an earlier case can be found.
        const std::string dir = testsupport::makeTempDir("config");
        ConfigHome home(dir + "/xdg");
        if (c.dataFile) {
            writeFile(dir + "/data/fizzlark.conf", c.dataFile);
        }
        if (c.userFile) {
            writeFile(dir + "/xdg/fizzlark/fizzlark.conf", c.userFile);
        }
        EXPECT_EQ(loadDesktopConfig(dir + "/data").reportUrl, c.reportUrl);
    }
}

TEST(DesktopConfig, PathsFollowTheDataFolderAndXdg) {
    ConfigHome home("/somewhere/cfg");
    // The order of the list is the order of precedence.
    EXPECT_EQ(desktopConfigPaths("/d"),
              (std::vector<std::string>{"/d/fizzlark.conf", "/somewhere/cfg/fizzlark/fizzlark.conf"}));
}
