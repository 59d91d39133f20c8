// Holds core/ and app/ to their one-way layers: a file of an area includes
// only its own area and the areas that area's library links (the build
// writes that reach to a file, so CMake stays the one place the order is
// declared).
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace layeringTest {

namespace fs = std::filesystem;

namespace {

using Layers = std::map<std::string, std::set<std::string>>;

// "Area: Reached Areas ..." a line per area.
Layers readLayers(const fs::path& file)
{
    Layers layers;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Everything before the first colon is the area's name, taken without trimming, and a line
        // with no colon is skipped. "Vault: Platform Model" gives Vault the set {Model, Platform}.
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Indexing creates the entry even when nothing follows the colon, so an area that reaches
        // nothing still counts as declared. A second line for the same area adds to its set.
        std::set<std::string>& reach = layers[line.substr(0, colon)];
        std::istringstream rest(line.substr(colon + 1));
        for (std::string area; rest >> area;)
            reach.insert(area);
    }
    return layers;
}

// Every include of another top folder ("core/X/", "app/") that the including
// file's area may not reach, and every source folder the build does not know.
std::vector<std::string> upwardIncludes(const fs::path& core, const Layers& layers)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& folder : fs::directory_iterator(core)) {
        // Files lying directly in core/ belong to no area and are not checked.
        if (!folder.is_directory())
            continue;
        // The area is the first folder below core/, however deep the file lies:
        // Platform/Linux/Up.cpp belongs to Platform.
        const std::string area = folder.path().filename().string();
        const auto known = layers.find(area);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path())) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string shown = fs::relative(entry.path(), core.parent_path()).string();
            // Each source file of an undeclared area is reported once and not read, since there is
            // no reach to compare its includes with.
            if (known == layers.end()) {
                found.push_back(shown + ": area " + area + " is not declared in core/CMakeLists.txt");
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            // The count grows for skipped lines too, so the reported number is the line's place in
            // the file, starting at 1.
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string prefix = "#include \"";
                // The text is looked for anywhere in the line, so an include inside a comment
                // counts as well. Includes in angle brackets are not looked at.
                const auto start = line.find(prefix);
                if (start == std::string::npos)
                    continue;
                const std::string target = line.substr(start + prefix.size());
                std::string reached;
                // rfind from position 0 is a prefix test. An app/ include goes straight to the
                // report without a look at the reach, because no core area may include the
                // application.
                if (target.rfind("app/", 0) == 0) {
                    reached = "app";
                } else if (target.rfind("core/", 0) == 0) {
                    // The search starts at 5, the length of "core/". In "core/Vault/Vault.h" the
                    // next slash is at 10, so the five characters from 5 on give "Vault". A file
                    // directly in core/ has no second slash and is passed over.
                    const auto slash = target.find('/', 5);
                    if (slash == std::string::npos)
                        continue;
                    reached = target.substr(5, slash - 5);
                    // An area's own name need not be in its declared reach, so it is allowed
                    // separately.
                    if (reached == area || known->second.count(reached) != 0)
                        continue;
                } else {
                    continue;
                }
                found.push_back(shown + ":" + std::to_string(number) + ": " + area + " includes " + reached);
            }
        }
    }
    return found;
}

// The declared app area that holds `folder` (a path under app/): the longest
// declared one that is `folder` or above it; empty when none is.
std::string appAreaOf(const fs::path& folder, const Layers& layers)
{
    std::string best;
    for (const auto& [area, reach] : layers) {
        const fs::path declared(area);
        // The paths are compared component by component, so "Design" holds "Design/Widgets" but
        // not "Designer". Reaching the end of the declared path means that all of it matched.
        auto [end, unused] = std::mismatch(declared.begin(), declared.end(), folder.begin(), folder.end());
        // Matching areas all lie on the way to the same folder, so the longer name is the deeper
        // one: for Design/Widgets/Linux, "Design/Widgets" wins over "Design".
        if (end == declared.end() && area.size() > best.size())
            best = area;
    }
    return best;
}

// The same check for app/: an area includes itself, the app areas it
// links, and core; a folder inside a declared area (Linux/) belongs to it.
std::vector<std::string> upwardAppIncludes(const fs::path& app, const Layers& layers)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(app)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        // For a file directly in app/ this is ".", which matches no named area, so such a file is
        // reported below.
        const fs::path folder = fs::relative(entry.path().parent_path(), app);
        const std::string shown = fs::relative(entry.path(), app.parent_path()).string();
        const std::string area = appAreaOf(folder, layers);
        if (area.empty()) {
            found.push_back(shown + ": folder " + folder.string() + " is in no area of app/CMakeLists.txt");
            continue;
        }
        // The lookup cannot throw: a name that is not empty came from the keys of this same map.
        const std::set<std::string>& reach = layers.at(area);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            // Only app/ includes are examined; one that names core/ never matches and so passes
            // for every area.
            const std::string prefix = "#include \"app/";
            const auto start = line.find(prefix);
            if (start == std::string::npos)
                continue;
            // Takes the text between the prefix and the closing quote: for #include
            // "app/Design/Palette.h" the prefix is 14 long and the quote stands at 30, which
            // leaves the 16 characters of Design/Palette.h. Without a closing quote the rest of
            // the line is taken.
            const std::string target =
                line.substr(start + prefix.size(), line.find('"', start + prefix.size()) - start - prefix.size());
            // Empty when no declared area holds the included file. That passes neither test below,
            // so the include is reported, with its folder in place of an area name.
            const std::string reached = appAreaOf(fs::path(target).parent_path(), layers);
            if (reached == area || reach.count(reached) != 0)
                continue;
            found.push_back(shown + ":" + std::to_string(number) + ": " + area + " includes "
                            + (reached.empty() ? fs::path(target).parent_path().string() : reached));
        }
    }
    return found;
}

std::string lines(const std::vector<std::string>& found)
{
    std::string listed;
    for (const std::string& f : found)
        listed += f + "\n";
    return listed;
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The parents are made here, so a test can write its files in any order. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk before a check reads
    // it.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(LayeringTest, CoreIncludesOnlyLowerAreas)
{
    const Layers layers = readLayers(PELK_LAYERS_FILE);
    // A file that cannot be opened reads as no layers at all. Stopping here gives one clear
    // message instead of one for each source file in core.
    ASSERT_FALSE(layers.empty()) << "no layers in " << PELK_LAYERS_FILE;
    const std::vector<std::string> found = upwardIncludes(fs::path(PELK_SOURCE_DIR) / "core", layers);
    EXPECT_TRUE(found.empty()) << "includes that point up the layers:\n" << lines(found);
}

TEST(LayeringTest, AppIncludesOnlyLowerAreas)
{
    if (std::string(PELK_APP_LAYERS_FILE).empty())
        GTEST_SKIP() << "the application is not built";
    const Layers layers = readLayers(PELK_APP_LAYERS_FILE);
    ASSERT_FALSE(layers.empty()) << "no layers in " << PELK_APP_LAYERS_FILE;
    const std::vector<std::string> found = upwardAppIncludes(fs::path(PELK_SOURCE_DIR) / "app", layers);
    EXPECT_TRUE(found.empty()) << "includes that point up the app's layers:\n" << lines(found);
}

// Every time in core comes from the caller's clock: only the clock itself
// may read the system's.
TEST(LayeringTest, CoreReadsNoWallClock)
{
    const fs::path core = fs::path(PELK_SOURCE_DIR) / "core";
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(core)) {
        const std::string shown = fs::relative(entry.path(), core.parent_path()).string();
        // The dot at the end of the prefix matters: it exempts Time.h and Time.cpp but not a file
        // such as TimeZone.cpp. Unlike the include checks, this one reads files of every
        // extension.
        if (!entry.is_regular_file() || shown.starts_with("core/Platform/Time."))
            continue;
        std::ifstream in(entry.path());
        std::string line;
        // The words are matched as plain text, so a mention in a comment counts too, and a line
        // with two of them is listed twice.
        for (int number = 1; std::getline(in, line); ++number)
            for (const char* word : {"SystemClock", "system_clock", "gettimeofday", "std::time("})
                if (line.find(word) != std::string::npos)
                    found.push_back(shown + ":" + std::to_string(number) + ": " + word);
    }
    EXPECT_TRUE(found.empty()) << "wall-clock reads in core:\n" << lines(found);
}

TEST(LayeringTest, CheckFindsUpwardIncludesAndUndeclaredAreas)
{
    pelk::test::TempDir dir;
    const fs::path core = dir.path() / "core";
    // Vault may reach Platform and Platform may reach nothing, so of these two only an include
    // from Platform to Vault points upward.
    const Layers layers = {{"Platform", {}}, {"Vault", {"Platform"}}};
    writeFile(core / "Platform/Clean.h", "#include \"core/Platform/Error.h\"\n#include <vector>\n");
    writeFile(core / "Vault/Down.cpp", "#include \"core/Platform/Error.h\"\n#include \"core/Vault/Vault.h\"\n");
    writeFile(core / "Platform/Linux/Up.cpp", "// top\n#include \"core/Vault/Vault.h\"\n");
    writeFile(core / "Vault/App.h", "#include \"app/Model/Store.h\"\n");
    writeFile(core / "Stray/Thing.cpp", "int x;\n");
    // Holds a forbidden include, but its extension keeps it out of the check, so it must not
    // appear in the result.
    writeFile(core / "Platform/notes.txt", "#include \"core/Vault/Vault.h\"\n");

    std::vector<std::string> found = upwardIncludes(core, layers);
    // Directory iteration has no fixed order, so the result is sorted first. The expected list has
    // to be kept in sorted order too.
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "core/Platform/Linux/Up.cpp:2: Platform includes Vault",
        "core/Stray/Thing.cpp: area Stray is not declared in core/CMakeLists.txt",
        "core/Vault/App.h:1: Vault includes app",
    };
    EXPECT_EQ(found, expected);
}

TEST(LayeringTest, AppCheckKnowsNestedAreasAndTheirBackends)
{
    pelk::test::TempDir dir;
    const fs::path app = dir.path() / "app";
    // Nesting alone grants nothing: Design/Widgets may include Design because its set says so,
    // while Design may not include Design/Widgets.
    const Layers layers = {{"Platform", {}}, {"Design", {"Platform"}}, {"Design/Widgets", {"Design", "Platform"}}};
    // Two allowed cases in one file: a backend folder including its own area, and an include of
    // core.
    writeFile(app / "Platform/Linux/Backend.cpp",
              "#include \"app/Platform/Thing.h\"\n#include \"core/Platform/Error.h\"\n");
    writeFile(app / "Design/Widgets/Button.cpp",
              "#include \"app/Design/Palette.h\"\n#include \"app/Design/Widgets/Colors.h\"\n");
    writeFile(app / "Design/Palette.cpp", "#include \"app/Design/Widgets/Colors.h\"\n");
    writeFile(app / "Platform/Up.h", "#include \"app/Design/Strings.h\"\n");
    writeFile(app / "Stray/Thing.cpp", "int x;\n");

    std::vector<std::string> found = upwardAppIncludes(app, layers);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "app/Design/Palette.cpp:1: Design includes Design/Widgets",
        "app/Platform/Up.h:1: Platform includes Design",
        "app/Stray/Thing.cpp: folder Stray is in no area of app/CMakeLists.txt",
    };
    EXPECT_EQ(found, expected);
}

// Test programs are compiled several files to a unit: a file whose names
// stood outside a namespace of its own could clash with, or quietly stand
// in for, a helper of the same name in the file before it.
TEST(LayeringTest, EachTestFileKeepsItsNamesInANamespaceOfItsOwn)
{
    const fs::path tests = fs::path(PELK_SOURCE_DIR) / "tests";
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tests)) {
        const std::string name = entry.path().stem().string();
        // Only files whose names end in Test.cpp are held to the rule; shared helpers are left
        // out.
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp" || !name.ends_with("Test"))
            continue;
        // The file's name with its first word lower-cased: HUDStateTest
        // keeps its names in hudStateTest, Strings+BuildersTest in
        // stringsBuildersTest.
        std::string unit = name;
        std::erase(unit, '+');
        const auto upper = [&](std::size_t i) {
            // The cast is needed because isupper is undefined for a negative char. The bounds test
            // lets the loop below look one past the end of the name.
            return i < unit.size() && std::isupper(static_cast<unsigned char>(unit[i]));
        };
        // Becomes the length of the first word. A capital joins it only if another capital
        // follows, so the one that starts the next word is left alone: HUDStateTest stops at 3 and
        // gives hudStateTest, while LayeringTest stays at 1.
        std::size_t word = 1;
        while (upper(word) && upper(word + 1))
            ++word;
        for (std::size_t i = 0; i < word; ++i)
            unit[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(unit[i])));
        std::ifstream in(entry.path());
        std::string line;
        bool opened = false;
        // Reading stops at the first matching line. The namespace must open at the start of a line
        // with its brace on that line; the space or "::" before the name keeps a longer name with
        // the same ending from matching.
        while (!opened && std::getline(in, line))
            opened = line.starts_with("namespace ")
                     && (line.find(" " + unit + " {") != std::string::npos
                         || line.find("::" + unit + " {") != std::string::npos);
        if (!opened)
            found.push_back(fs::relative(entry.path(), tests.parent_path()).string() + ": no namespace " + unit);
    }
    EXPECT_TRUE(found.empty()) << lines(found);
}

} // namespace layeringTest
