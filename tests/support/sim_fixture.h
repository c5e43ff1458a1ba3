#pragma once
// Runs the built `curbside` binary and reads its output: the runner's contract seen from
// outside, exactly as other tools see it.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cs::test {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    nlohmann::json dump() const { return nlohmann::json::parse(out.substr(out.find('{'))); }
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Arguments are quoted one by one; stderr goes to a file read back afterwards. `shellPrefix`
// goes before the program as it stands (a `cd`, environment settings, xvfb-run).
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& shellPrefix = "") {
    const auto errFile = std::filesystem::temp_directory_path() / ("curbside-test-err-" + std::to_string(::getpid()));
    std::string cmd = shellPrefix + shellQuote(program);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>" + shellQuote(errFile.string());
    RunResult r;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 65536> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
        const int status = ::pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, f)) r.err += line;
        std::fclose(f);
    }
    std::filesystem::remove(errFile);
    return r;
}

inline RunResult runCurbside(const std::vector<std::string>& args) { return runProgram(CURBSIDE_BINARY, args); }

inline const nlohmann::json* findObject(const nlohmann::json& dump, const std::string& name) {
    for (const auto& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

// The dump's object of that name; a missing one fails the test that asked for it.
inline const nlohmann::json& object(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* o = findObject(dump, name);
    if (!o) throw std::runtime_error("no object " + name + " in the dump");
    return *o;
}

}  // namespace cs::test
