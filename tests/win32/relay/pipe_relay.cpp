// Starts a console program with a Windows pipe as its standard input, the way a Windows front
// end starts an engine, and copies this process's own standard input into that pipe.
//
// Under Wine a host (Unix) pipe handed straight to a program cannot be peeked at
// (PeekNamedPipe fails), so an engine's input probe would report input at all times; the
// sessions of the Windows suite therefore reach the engine through this relay.
//
// Usage: pipe_relay.exe program.exe [argument ...]; exits with the program's exit code.
#include <windows.h>

#include <string>

namespace {

HANDLE pipe_writer = nullptr;

DWORD WINAPI copy_input(LPVOID) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        DWORD put = 0;
        if (!WriteFile(pipe_writer, buffer, got, &put, nullptr)) break;  // the program has closed its end
    }
    CloseHandle(pipe_writer);  // the program reads the end of its input
    return 0;
}

HANDLE inheritable(DWORD which) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(which), GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

// Quoted as the C runtime of the child splits its command line.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, L'\\');
    return out + L"\"";
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) {
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), "usage: pipe_relay program [args]\n", 33, nullptr, nullptr);
        return 2;
    }
    std::wstring command;
    for (int i = 1; i < argc; ++i) command += (i > 1 ? L" " : L"") + quoted(argv[i]);

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE pipe_reader = nullptr;
    if (!CreatePipe(&pipe_reader, &pipe_writer, &sa, 0)) return 3;
    SetHandleInformation(pipe_writer, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = pipe_reader;
    si.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    si.hStdError = inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 4;
    CloseHandle(pipe_reader);
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);

    CreateThread(nullptr, 0, copy_input, nullptr, 0, nullptr);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    // Leaves at once, even while the copying thread still waits for input.
    ExitProcess(code);
}
