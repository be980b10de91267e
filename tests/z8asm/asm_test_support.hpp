// Helpers of the z8asm tests: a temporary directory, files, and one in-process run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver.hpp"

namespace z8asm_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "z8asm-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string base(const std::string& name = "prog") const { return (path_ / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    fs::path path_;
};

struct RunResult {
    int status = -1;
    std::string console;
    std::string object;  // empty when no object file was written
    bool object_exists = false;
};

// Assembles source as prog.asm in its own directory with the given options.
inline RunResult assemble(const std::string& source, const std::vector<std::string>& options = {},
                          const z8asm::RunHooks& hooks = {}) {
    TempDir dir;
    write_file(dir.path() / "prog.asm", source);
    std::vector<std::string> args{dir.base()};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream console;
    RunResult result;
    result.status = z8asm::run_assembler(args, console, hooks);
    result.console = console.str();
    fs::path object = dir.path() / "prog.hex";
    result.object_exists = fs::exists(object);
    if (result.object_exists) result.object = read_file(object);
    return result;
}

// The listing lines of a run with -l: what stands between "Pass 2:" and the completion text.
inline std::string listing_of(const std::string& console) {
    std::size_t begin = console.find("Pass 2:\n");
    std::size_t end = console.find("\n\tAssembly Complete..\n");
    if (begin == std::string::npos || end == std::string::npos) return console;
    begin += 8;
    return console.substr(begin, end - begin);
}

inline std::string fatal_block(long line, const std::string& source_line,
                               const std::string& message) {
    return "\n ** Fatal Error ** at line # " + std::to_string(line) + "\n" + source_line + message +
           "\nAssembly Terminated\n";
}

// The data bytes of Motorola S-records, record after record.
inline std::vector<std::uint8_t> object_bytes(const std::string& records) {
    std::vector<std::uint8_t> bytes;
    std::istringstream lines(records);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 10 || line.compare(0, 2, "S1") != 0) continue;
        const int count = std::stoi(line.substr(2, 2), nullptr, 16);
        for (int i = 0; i < count - 3; ++i) {
            const std::string byte = line.substr(8 + 2 * static_cast<std::size_t>(i), 2);
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
        }
    }
    return bytes;
}

// The message of a fatal-error block, empty when the run had none.
inline std::string fatal_message(const std::string& console) {
    const std::size_t end = console.rfind("\nAssembly Terminated\n");
    if (end == std::string::npos) return {};
    const std::size_t begin = console.rfind('\n', end - 1);
    return console.substr(begin + 1, end - begin - 1);
}

inline const char* const BANNER = "\n\tz8 Cross Assembler Ver. 1.2\n";

// A run over a small tree of files, prog.asm among them. "{dir}" in an option stands for the
// tree's directory, and the directory's path is taken out of what the run prints, so that
// messages read as they would in the project's own folder.
struct TreeRun {
    int status = -1;
    std::string console;
    std::string errors;
    std::map<std::string, std::string> files;  // every file after the run, by relative path
};

inline std::string without_dir(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find(dir + "/")) != std::string::npos;) {
        text.erase(at, dir.size() + 1);
    }
    return text;
}

inline TreeRun assemble_tree(const std::map<std::string, std::string>& files,
                             const std::vector<std::string>& options = {},
                             const std::string& base = "prog", const z8asm::RunHooks& hooks = {}) {
    TempDir dir;
    for (const auto& [name, text] : files) {
        fs::create_directories((dir.path() / name).parent_path());
        write_file(dir.path() / name, text);
    }
    const std::string root = dir.path().string();
    std::vector<std::string> args{dir.base(base)};
    for (std::string option : options) {
        for (std::size_t at; (at = option.find("{dir}")) != std::string::npos;) {
            option.replace(at, 5, root);
        }
        args.push_back(option);
    }
    std::ostringstream console, errors;
    TreeRun run;
    run.status = z8asm::run_assembler(args, console, errors, hooks);
    run.console = without_dir(console.str(), root);
    run.errors = without_dir(errors.str(), root);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.is_regular_file()) {
            run.files[fs::relative(entry.path(), dir.path()).string()] =
                without_dir(read_file(entry.path()), root);
        }
    }
    return run;
}

}  // namespace z8asm_test
