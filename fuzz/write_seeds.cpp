// Writes the fuzz target's seeds as the tests read them: every file of the fixtures' folder, and
// each further file named, with references to records' full fixtures read in. A seed is then a
// whole body, as the service would send it, not a reference the decoders would refuse.
//
//   write_seeds FIXTURES_DIR OUT_DIR [FILE...]
//
// FIXTURES_DIR's files go to OUT_DIR/fixtures/ under their own paths, written anew each time;
// each FILE goes to OUT_DIR/ under its name. Only .json files are expanded; the others are copied
// as they are. A broken reference stops the tool and says where.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/ContractReferences.hpp"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeSeed(const fs::path& from, const fs::path& to, const std::string& relativePath,
               const testing_support::ContractFixtures& fixtures) {
    std::string text = readText(from);
    if (from.extension() == ".json") {
        try {
            text =
                testing_support::expandContractReferences(text, fixtures, testing_support::contractNamed(relativePath));
        } catch (const testing_support::ContractReferenceError& error) {
            throw std::runtime_error(from.string() + ": " + error.what());
        }
    }
    fs::create_directories(to.parent_path());
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + to.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: write_seeds FIXTURES_DIR OUT_DIR [FILE...]\n";
        return 2;
    }
    try {
        const fs::path fixturesDir(argv[1]), outDir(argv[2]);
        const auto fixtures = testing_support::contractFixturesIn(fixturesDir / "contracts");
        const fs::path mirror = outDir / "fixtures";
        fs::remove_all(mirror);
        std::size_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fixturesDir)) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), fixturesDir);
            writeSeed(entry.path(), mirror / relative, relative.generic_string(), fixtures);
            ++written;
        }
        for (int i = 3; i < argc; ++i) {
            const fs::path file(argv[i]);
            writeSeed(file, outDir / file.filename(), file.filename().string(), fixtures);
            ++written;
        }
        std::cout << written << " seeds written to " << outDir.string() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "write_seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
