// RunProgram for Windows: CreateProcessA with pipes for the three standard
// streams, each served by a thread of its own so that a program that fills
// one pipe while the test writes another cannot dead-lock.

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include "tests/support/run_program.h"

namespace zantor::testing {
namespace {

// One argument as the C runtime's argument splitter reads it back.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
    return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The process's environment with `extra` ("NAME=value") put over it, as the
// NUL-separated block that CreateProcessA takes.
std::string EnvironmentBlock(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  if (char* block = GetEnvironmentStringsA()) {
    for (const char* p = block; *p; p += std::strlen(p) + 1)
      entries.emplace_back(p);
    FreeEnvironmentStringsA(block);
  }
  for (const std::string& e : extra) {
    const std::string name = Upper(e.substr(0, e.find('=') + 1));
    std::erase_if(entries, [&](const std::string& old) {
      return Upper(old.substr(0, old.find('=') + 1)) == name;
    });
    entries.push_back(e);
  }
  std::string out;
  for (const std::string& e : entries) {
    out += e;
    out += '\0';
  }
  out += '\0';
  return out;
}

void MakePipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    throw std::runtime_error("pipe failed");
  // Only the child's end is inherited.
  SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT,
                       0);
}

void ReadAll(HANDLE pipe, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    into.append(buffer, got);
  CloseHandle(pipe);
}

}  // namespace

ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& input, const std::string& cwd,
                         const std::vector<std::string>& env) {
  std::string command_line = QuoteArgument(program);
  for (const std::string& a : args) command_line += " " + QuoteArgument(a);

  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  MakePipe(in_read, in_write, true);
  MakePipe(out_read, out_write, false);
  MakePipe(err_read, err_write, false);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  std::string environment = EnvironmentBlock(env);
  PROCESS_INFORMATION process{};
  BOOL started =
      CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                     environment.data(), cwd.empty() ? nullptr : cwd.c_str(),
                     &startup, &process);
  DWORD start_error = GetLastError();
  CloseHandle(in_read);
  CloseHandle(out_write);
  CloseHandle(err_write);
  ProgramResult result;
  if (!started) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    CloseHandle(err_read);
    throw std::runtime_error("cannot start " + command_line + ": error " +
                             std::to_string(start_error));
  }
  std::thread out_reader(ReadAll, out_read, std::ref(result.out));
  std::thread err_reader(ReadAll, err_read, std::ref(result.err));
  std::thread writer([in_write, &input] {
    size_t written = 0;
    while (written < input.size()) {
      DWORD wrote = 0;
      DWORD chunk =
          static_cast<DWORD>(std::min<size_t>(input.size() - written, 1 << 16));
      if (!WriteFile(in_write, input.data() + written, chunk, &wrote, nullptr))
        break;
      written += wrote;
    }
    CloseHandle(in_write);
  });
  writer.join();
  out_reader.join();
  err_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.status = static_cast<int>(status);
  // The C runtime writes "\n" to a text stream as CR LF; a reader in text
  // mode, as the tests are, sees LF again.
  for (std::string* text : {&result.out, &result.err}) {
    std::string lf;
    for (size_t i = 0; i < text->size(); ++i) {
      if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')
        continue;
      lf += (*text)[i];
    }
    *text = lf;
  }
  return result;
}

}  // namespace zantor::testing
