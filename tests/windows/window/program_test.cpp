// zantor.exe as a person meets it on Windows: started from the folder of the
// release package, with nothing else beside it, and watched from outside
// through what the system shows: its top-level windows, their client areas
// and the text of its message boxes (which a message box copies to the
// clipboard on Ctrl+C, as the system's own boxes do).

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"

namespace zantor::testing {
namespace {

constexpr int kClientWidth = 225;
constexpr int kClientHeight = 387;  // below the menu bar
constexpr int kWaitMs = 60000;

/// The unpacked release package, which scripts/test-windows names.
std::string PackageDir() {
  const char* dir = std::getenv("ZANTOR_PACKAGE_DIR");
  return dir ? BuildTreePath(dir) : std::string();
}

/// Copies every file of the package folder (and its "job" folder) into
/// `to`.
void CopyPackage(const std::string& from, const std::string& to) {
  for (const char* name : {"zantor.exe", "zantor-cli.exe", "zantor.ini",
                           "end.wav", "README.txt"}) {
    CopyByAnsiNames(from + "\\" + name, to + name);
  }
  MakeFolder(to + "job");
  CopyByAnsiNames(from + "\\job\\example.job", to + "job\\example.job");
}

std::string Title(HWND window) {
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

/// The visible top-level windows of process `pid`.
std::vector<HWND> VisibleWindows(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.pid && IsWindowVisible(window))
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PressKeys(const std::vector<WORD>& down_then_up) {
  std::vector<INPUT> inputs;
  for (WORD key : down_then_up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto it = down_then_up.rbegin(); it != down_then_up.rend(); ++it) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void PressKey(WORD key, int times = 1) {
  for (int i = 0; i < times; ++i) {
    PressKeys({key});
    Sleep(100);
  }
}

/// Types `text` (ASCII) as characters, whatever the keyboard layout.
void TypeText(const std::string& text) {
  for (char c : text) {
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = static_cast<WORD>(c);
      input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
    Sleep(30);
  }
}

void CreateEmptyFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD wrote = 0;
  WriteFile(file, path.data(), static_cast<DWORD>(path.size()), &wrote,
            nullptr);
  CloseHandle(file);
}

/// The bytes of a file, or nothing while it cannot be read (it is being
/// replaced, say).
std::string BytesIfAny(const std::string& path) {
  try {
    return ReadBytes(path);
  } catch (const std::exception&) {
    return std::string();
  }
}

/// Where the sound device writes what it plays: scripts/test-windows points
/// the default ALSA device of Wine at a file (ZANTOR_SOUND_CAPTURE), so a
/// sound that was played leaves its samples there.
std::string SoundCapture() {
  const char* path = std::getenv("ZANTOR_SOUND_CAPTURE");
  return path ? BuildTreePath(path) : std::string();
}

/// The size of the samples of a wave file: the "data" chunk's size.
size_t WaveDataBytes(const std::string& wave) {
  const size_t data = wave.find("data", 12);
  if (data == std::string::npos || data + 8 > wave.size()) return 0;
  size_t size = 0;
  for (int i = 3; i >= 0; --i) {
    size = size * 256 + static_cast<unsigned char>(wave[data + 4 + i]);
  }
  return size;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The clipboard's text in this program's code page, read in UTF-16: zantor
// writes its own text form in UTF-8.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0,
                                        nullptr, nullptr);
      if (n > 1) {
        text.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), n, nullptr,
                            nullptr);
        text.resize(static_cast<size_t>(n - 1));
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void EmptyTheClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

/// The text of the message box `box`, copied with Ctrl+C; empty when the
/// box does not give it.
std::string BoxText(HWND box) {
  EmptyTheClipboard();
  std::string text;
  WaitUntil(
      [&] {
        SetForegroundWindow(box);
        PressKeys({VK_CONTROL, 'C'});
        Sleep(200);
        text = ClipboardText();
        return !text.empty();
      },
      10000);
  return text;
}

/// What a message box says. Ctrl+C copies its caption, its text and its
/// buttons, each between lines of dashes, from the system's boxes and from
/// Qt's alike.
struct BoxContent {
  std::string caption;
  std::string text;
};

BoxContent ReadBox(HWND box) {
  const std::string copied = BoxText(box);
  std::vector<std::string> sections;  // what stands after each dash line
  std::string line;
  for (size_t at = 0; at <= copied.size(); ++at) {
    const char c = at < copied.size() ? copied[at] : '\n';
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.size() >= 10 && line.find_first_not_of('-') == std::string::npos) {
      sections.emplace_back();
    } else if (!sections.empty()) {
      if (!sections.back().empty()) sections.back() += '\n';
      sections.back() += line;
    }
    line.clear();
  }
  BoxContent content;
  if (sections.size() >= 2) {
    content.caption = sections[0];
    content.text = sections[1];
  }
  if (content.caption.empty()) ADD_FAILURE() << "no box text: " << copied;
  return content;
}

/// File names offered as Explorer offers them: CF_HDROP, a DROPFILES
/// header and the ANSI names, each NUL-terminated, with one more NUL.
class FileDrop : public IDataObject, public IDropSource {
 public:
  explicit FileDrop(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += name + '\0';
    list += '\0';
    Hold(list.data(), list.size(), FALSE);
  }
  /// Names in UTF-16, as Explorer drops them: any name Windows holds.
  explicit FileDrop(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) list += name + L'\0';
    list += L'\0';
    Hold(list.data(), list.size() * sizeof(wchar_t), TRUE);
  }
  ~FileDrop() { GlobalFree(drop_files_); }

  void Hold(const void* list, size_t size, BOOL wide) {
    drop_files_ = GlobalAlloc(GHND, sizeof(DROPFILES) + size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop_files_));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = wide;
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list, size);
    GlobalUnlock(drop_files_);
  }
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  /// Drags the names to the point `target` of the screen and drops them
  /// there once the target has seen the drag go over it; the effect that
  /// the target chose.
  DWORD DropAt(POINT target) {
    target_ = target;
    OleInitialize(nullptr);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(static_cast<IDataObject*>(this), static_cast<IDropSource*>(this),
               DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
    OleUninitialize();
    return effect;
  }

  // IUnknown: lives on the stack of the test.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
    } else if (iid == IID_IDropSource) {
      *out = static_cast<IDropSource*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // IDropSource: moves the cursor onto the target, lingers, then drops.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape,
                                              DWORD /*keys*/) override {
    if (escape) return DRAGDROP_S_CANCEL;
    ++ticks_;
    if (ticks_ < 5) {
      SetCursorPos(target_.x - 20 + 4 * ticks_, target_.y);
      return S_OK;
    }
    return ticks_ < 20 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD /*effect*/) override {
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

  // IDataObject: CF_HDROP in global memory, nothing else.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format,
                                    STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const SIZE_T size = GlobalSize(drop_files_);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    memcpy(GlobalLock(copy), GlobalLock(drop_files_), size);
    GlobalUnlock(drop_files_);
    GlobalUnlock(copy);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*,
                                                  FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction,
                                          IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*,
                                    DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  HGLOBAL drop_files_;
  POINT target_{};
  int ticks_ = 0;
};

/// A point of the file list, in screen coordinates: the list fills the
/// client area from 24 to 193 px below the menu bar.
POINT ListPoint(HWND window) {
  const int menu_bar = static_cast<int>(ClientSize(window).cy) - kClientHeight;
  POINT point{100, menu_bar + 100};
  ClientToScreen(window, &point);
  return point;
}

/// Saves what the screen shows of `window` as a BMP file in the folder that
/// ZANTOR_SCREENSHOT_DIR names, if it names one, for a person to look at.
void SaveScreenshot(HWND window, const std::string& name) {
  const char* folder = std::getenv("ZANTOR_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
  std::string pixels(row * static_cast<DWORD>(height), '\0');
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes += pixels;
  WriteBytes(BuildTreePath(folder) + "\\" + name, bytes);
}

/// The lines of text that the file list shows, each as the pixels of the
/// screen lines it covers: a line of text is a run of screen lines with a
/// pixel other than the list's background, its most common colour. The
/// right edge, where a scroll bar would be, is left out.
std::vector<std::string> ListTextLines(HWND window) {
  const int menu_bar = static_cast<int>(ClientSize(window).cy) - kClientHeight;
  // Inside the list's frame: it fills the client area from 24 to 193 px.
  POINT origin{3, menu_bar + 27};
  ClientToScreen(window, &origin);
  const int width = 196;
  const int height = 163;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = -height;  // top line first
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  std::string pixels(static_cast<size_t>(width) * height * 4, '\0');
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  const size_t line_bytes = static_cast<size_t>(width) * 4;
  std::map<std::string, size_t> colours;
  for (size_t at = 0; at < pixels.size(); at += 4)
    ++colours[pixels.substr(at, 4)];
  const std::string background =
      std::max_element(
          colours.begin(), colours.end(),
          [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  std::vector<std::string> text_lines;
  bool in_text = false;
  for (size_t at = 0; at < pixels.size(); at += line_bytes) {
    const std::string line = pixels.substr(at, line_bytes);
    bool blank = true;
    for (size_t x = 0; x < line.size() && blank; x += 4)
      blank = line.compare(x, 4, background) == 0;
    if (blank) {
      in_text = false;
      continue;
    }
    if (!in_text) text_lines.emplace_back();
    text_lines.back() += line;
    in_text = true;
  }
  return text_lines;
}

/// zantor.exe of a folder, started as Explorer starts it, with the folder
/// as its working folder, and with `files` as its arguments, each in
/// quotes, as a drop on its icon or "Send to" starts it.
class Program {
 public:
  explicit Program(const std::string& folder,
                   const std::vector<std::string>& files = {}) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = "\"" + folder + "zantor.exe\"";
    for (const std::string& file : files) command += " \"" + file + "\"";
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, folder.c_str(), &startup, &process_)) {
      ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
    }
  }
  ~Program() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Waits for a visible top-level window that is not in `seen` and adds
  /// it; nullptr when none comes.
  HWND NextWindow(std::set<HWND>& seen) {
    HWND next = nullptr;
    WaitUntil(
        [&] {
          for (HWND window : VisibleWindows(process_.dwProcessId)) {
            if (seen.insert(window).second) next = window;
          }
          return next != nullptr || Exited();
        },
        kWaitMs);
    return next;
  }

  bool Exited() const {
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  }

  /// The exit code once the program has ended; -1 when it does not end.
  int ExitCode() const {
    if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0)
      return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

  DWORD Id() const { return process_.dwProcessId; }

 private:
  PROCESS_INFORMATION process_{};
};

class ProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    const std::string package = PackageDir();
    ASSERT_FALSE(package.empty())
        << "ZANTOR_PACKAGE_DIR names no unpacked release package";
    folder = Win(dir.path());
    CopyPackage(package, folder);
    // The values the window keeps for the user live in the registry of
    // the test's own Wine prefix: every case starts without them.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\zantor");
  }

  std::string folder;  // the program folder, ending with "\"
};

/// A folder right under the root of drive C:, for input files whose whole
/// path fits the width of the file list; removed with its files.
class ShortFolder {
 public:
  ShortFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string name = "C:\\zt" + std::to_string(random() % 100000);
      if (CreateDirectoryA(name.c_str(), nullptr)) path_ = name + "\\";
    }
    if (path_.empty()) ADD_FAILURE() << "no fresh folder under C:\\";
  }
  ~ShortFolder() {
    if (path_.empty()) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((path_ + found.cFileName).c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
  }
  ShortFolder(const ShortFolder&) = delete;
  ShortFolder& operator=(const ShortFolder&) = delete;

  /// The folder, ending with "\".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Whether the keyboard focus is on an edit field inside `dialog`.
bool FocusIsOnEditOf(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) ||
      !info.hwndFocus || !IsChild(dialog, info.hwndFocus)) {
    return false;
  }
  char name[32] = {};
  GetClassNameA(info.hwndFocus, name, sizeof name);
  return lstrcmpiA(name, "Edit") == 0;
}

/// The window's controls that take the focus, in the order of the Tab key.
enum class Control {
  kTemplate,
  kList,
  kSave,
  kClear,
  kOutputDir,
  kPrefix,
  kSequence,
  kRun,
};

/// zantor.exe started from the program folder and driven from the
/// keyboard. The focus is followed as it moves: it starts in the template
/// box and comes back to the control it left when a box or a dialog closes.
class WindowTest : public ProgramTest {
 protected:
  void Start(const std::vector<std::string>& files = {}) {
    program_ = std::make_unique<Program>(folder, files);
    window = program_->NextWindow(seen_);
    ASSERT_NE(window, nullptr) << "no window";
    focus_ = Control::kTemplate;
  }

  /// The stand-in encoder as VirtualDubMod in the folder vdm, which the
  /// settings name as the encoder's, with end.wav as the completion sound.
  void InstallStandInEncoder() {
    MakeFolder(folder + "vdm");
    CopyByAnsiNames(BuildTreePath(ZANTOR_STAND_IN_ENCODER),
                    folder + "vdm\\VirtualDubMod.exe");
    WriteBytes(dir / "zantor.ini",
               "vdmdir=" + folder + "vdm\r\nendwav=end.wav\r\n");
  }

  /// The next top-level window that the program shows; nullptr when none
  /// comes.
  HWND NextWindow() { return program_->NextWindow(seen_); }

  void FocusOn(Control control) {
    SetForegroundWindow(window);
    for (; focus_ < control; focus_ = Control(int(focus_) + 1)) {
      PressKey(VK_TAB);
    }
    for (; focus_ > control; focus_ = Control(int(focus_) - 1)) {
      PressKeys({VK_SHIFT, VK_TAB});
      Sleep(100);
    }
  }

  /// Presses a button, or ticks or unticks the check box.
  void Press(Control control) {
    FocusOn(control);
    PressKey(VK_SPACE);
  }

  /// Replaces the text of an edit with `text`.
  void Fill(Control edit, const std::string& text) {
    FocusOn(edit);
    ReplaceFocusedText(text);
  }

  /// Chooses the first (VK_HOME) or last (VK_END) entry of the template box.
  void ChooseTemplate(WORD key) {
    FocusOn(Control::kTemplate);
    PressKey(key);
  }

  /// Drops names of this program's code page as Explorer drops them, in
  /// UTF-16: a receiver reads names of an ANSI drop in its own code page,
  /// which is UTF-8 in zantor.
  void Drop(const std::vector<std::string>& names) {
    std::vector<std::wstring> wide;
    for (const std::string& name : names) {
      const int n = MultiByteToWideChar(
          CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
      std::wstring text(static_cast<size_t>(n), L'\0');
      MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                          text.data(), n);
      wide.push_back(text);
    }
    Drop(wide);
  }
  void Drop(const std::vector<std::wstring>& names) {
    FileDrop drop(names);
    EXPECT_NE(drop.DropAt(ListPoint(window)),
              static_cast<DWORD>(DROPEFFECT_NONE));
  }

  /// Selects all of the focused edit's text and types `text` over it.
  static void ReplaceFocusedText(const std::string& text) {
    PressKey(VK_END);
    PressKeys({VK_SHIFT, VK_HOME});
    Sleep(100);
    TypeText(text);
  }

  /// Presses Enter in `box` (a box or a dialog) and waits for it to go.
  bool Dismiss(HWND box) {
    SetForegroundWindow(box);
    PressKeys({VK_RETURN});
    return WaitGone(box);
  }

  bool WaitGone(HWND box) {
    const bool gone = WaitUntil(
        [&] { return !IsWindow(box) || !IsWindowVisible(box); }, kWaitMs);
    seen_.erase(box);
    return gone;
  }

  /// Answers the system's file dialog `dialog` by typing `path` as the file
  /// name and pressing Enter.
  static void AnswerFileDialog(HWND dialog, const std::string& path) {
    SetForegroundWindow(dialog);
    // The dialog puts the focus into its name field once it is ready.
    EXPECT_TRUE(WaitUntil([&] { return FocusIsOnEditOf(dialog); }, kWaitMs));
    ReplaceFocusedText(path);
    PressKey(VK_RETURN);
  }

  /// Presses "save" and answers the save dialog with `path`; the dialog.
  HWND SaveAs(const std::string& path) {
    Press(Control::kSave);
    HWND dialog = NextWindow();
    if (!dialog) {
      ADD_FAILURE() << "no save dialog";
      return nullptr;
    }
    AnswerFileDialog(dialog, path);
    return dialog;
  }

  /// What zantor-cli.exe of the program folder writes as the job list for
  /// these values, numbered from 1.
  std::string MakeJobs(const std::string& template_entry,
                       const std::string& output_dir, const std::string& prefix,
                       const std::vector<std::string>& inputs) {
    std::string list;
    for (const std::string& input : inputs) list += input + "\r\n";
    const std::string list_file = folder + "cli-inputs.txt";
    const std::string jobs_file = folder + "cli-made.jobs";
    WriteBytes(list_file, list);
    const ProgramResult made = RunProgram(
        folder + "zantor-cli.exe",
        {"make-jobs", "-t", template_entry, "-d", output_dir, "-p", prefix,
         "-s", "1", "--inputs-from", list_file, "-o", jobs_file});
    EXPECT_EQ(made.status, 0) << made.err;
    const std::string bytes = Exists(jobs_file) ? ReadBytes(jobs_file) : "";
    DeleteFileA(list_file.c_str());
    DeleteFileA(jobs_file.c_str());
    return bytes;
  }

  /// Closes the window and expects the program to end well. Closed while a
  /// Run works, the window would ask first: the encoders are let finish,
  /// and the window's quick look sees the last one end.
  void Close() {
    EXPECT_TRUE(WaitUntil([] { return !EncoderRunning(); }, kWaitMs));
    Sleep(1000);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_->ExitCode(), 0);
  }

  /// Whether a process of the encoder's program name runs.
  static bool EncoderRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
      found = lstrcmpiW(entry.szExeFile, L"VirtualDubMod.exe") == 0;
    }
    CloseHandle(snapshot);
    return found;
  }

  HWND window = nullptr;

 private:
  std::unique_ptr<Program> program_;
  std::set<HWND> seen_;
  Control focus_ = Control::kTemplate;
};

TEST_F(ProgramTest, ShowsTheWindowWithItsClientAreaBelowTheMenuBar) {
  Program program(folder);
  std::set<HWND> seen;
  HWND window = program.NextWindow(seen);
  ASSERT_NE(window, nullptr) << "no window";
  EXPECT_EQ(Title(window), "zantor");
  const SIZE client = ClientSize(window);
  EXPECT_EQ(client.cx, kClientWidth);
  // The menu bar is one line of the window font above the client area.
  const int menu_bar = client.cy - kClientHeight;
  EXPECT_GE(menu_bar, 15) << client.cy;
  EXPECT_LE(menu_bar, 30) << client.cy;
  std::printf("client area %ldx%ld, menu bar %d px\n", client.cx, client.cy,
              menu_bar);

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ProgramTest, WithoutSettingsShowsOneErrorBoxNamingTheFileAndNoWindow) {
  ASSERT_TRUE(DeleteFileA((folder + "zantor.ini").c_str()));
  Program program(folder);
  std::set<HWND> seen;
  HWND box = program.NextWindow(seen);
  ASSERT_NE(box, nullptr) << "no box";
  EXPECT_EQ(Title(box), "zantor");
  EXPECT_NE(ClientSize(box).cx, kClientWidth);
  const std::string text = BoxText(box);
  EXPECT_NE(text.find(folder + "zantor.ini"), std::string::npos) << text;

  PressKeys({VK_RETURN});
  EXPECT_EQ(program.ExitCode(), 0);
  // Nothing else was ever shown: the main window stays hidden.
  for (HWND window : VisibleWindows(program.Id())) seen.insert(window);
  EXPECT_EQ(seen.size(), 1u);
}

/// Clicks the left mouse button at `point` (screen coordinates).
void ClickAt(POINT point) {
  SetCursorPos(point.x, point.y);
  Sleep(200);
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
}

/// The top left corner of `window`'s client area on the screen.
POINT ClientOrigin(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return origin;
}

/// Sets the outer size of `window`, as the end of a drag of its corner does,
/// and waits until its client area has taken it; the client size then.
SIZE SizeWindow(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, width, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SIZE client{};
  WaitUntil(
      [&] {
        const SIZE before = ClientSize(window);
        Sleep(300);
        client = ClientSize(window);
        return client.cx == before.cx && client.cy == before.cy;
      },
      kWaitMs);
  return client;
}

// The window made larger as a person drags its corner: the client area
// follows, "run" is found where it moved with the bottom edge, and the window
// gets no smaller than its laid-out size. The next start opens it as large
// and where it was left; one left off every screen opens on the screen.
TEST_F(WindowTest, GrowsAndStartsAgainAsLargeWhereItFitsOnTheScreen) {
  Start();
  const SIZE least = ClientSize(window);
  ASSERT_EQ(least.cx, kClientWidth);
  const int menu_bar = static_cast<int>(least.cy) - kClientHeight;
  RECT frame{};
  GetWindowRect(window, &frame);
  const int frame_width = frame.right - frame.left - least.cx;
  const int frame_height = frame.bottom - frame.top - least.cy;

  // Too small: it stays at its least size.
  SIZE client = SizeWindow(window, 120, 120);
  EXPECT_EQ(client.cx, least.cx);
  EXPECT_EQ(client.cy, least.cy);

  client = SizeWindow(window, least.cx + 300 + frame_width,
                      least.cy + 200 + frame_height);
  ASSERT_EQ(client.cx, least.cx + 300);
  ASSERT_EQ(client.cy, least.cy + 200);
  Sleep(500);
  SaveScreenshot(window, "window-grown-" + std::to_string(GetACP()) + ".bmp");

  // "run" with nothing filled in, clicked where the layout puts it 200 px
  // further down: the check box says what is missing.
  POINT run = ClientOrigin(window);
  run.x += 61 + 28;
  run.y += menu_bar + 264 + 200 + 12;
  SetForegroundWindow(window);
  ClickAt(run);
  HWND box = NextWindow();
  ASSERT_NE(box, nullptr) << "no check box: the click did not land on run";
  EXPECT_EQ(Title(box), "check");
  ASSERT_TRUE(Dismiss(box));

  SetWindowPos(window, nullptr, 60, 50, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil(
      [&] {
        RECT now{};
        GetWindowRect(window, &now);
        return now.left == 60 && now.top == 50;
      },
      kWaitMs));
  Sleep(300);
  const POINT left_at = ClientOrigin(window);
  Close();

  Start();
  client = ClientSize(window);
  EXPECT_EQ(client.cx, least.cx + 300);
  EXPECT_EQ(client.cy, least.cy + 200);
  const POINT opened_at = ClientOrigin(window);
  EXPECT_EQ(opened_at.x, left_at.x);
  EXPECT_EQ(opened_at.y, left_at.y);

  // Left on a screen that is gone.
  SetWindowPos(window, nullptr, -20000, -20000, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil(
      [&] {
        RECT now{};
        GetWindowRect(window, &now);
        return now.left == -20000;
      },
      kWaitMs));
  Sleep(300);
  Close();

  Start();
  client = ClientSize(window);
  EXPECT_EQ(client.cx, least.cx + 300);
  EXPECT_EQ(client.cy, least.cy + 200);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONULL),
                              &screen))
      << "the window opened off every screen";
  const POINT inside = ClientOrigin(window);
  EXPECT_GE(inside.x, screen.rcWork.left);
  EXPECT_GE(inside.y, screen.rcWork.top);
  EXPECT_LE(inside.x + client.cx, screen.rcWork.right);
  EXPECT_LE(inside.y + client.cy, screen.rcWork.bottom);
  Close();
}

// Three files dropped from outside as Explorer drops them, from a folder
// near the root of the drive so that the whole names fit the list, among
// them a name with a blank and, at code page 932, one whose second byte is
// "\" (表 is 0x95 0x5C); then a template, an output folder and a prefix
// typed, and "run": the stand-in encoder, installed as the encoder in the
// folder that vdmdir names, receives all three from the work file, which
// holds what zantor-cli writes for the same values.
TEST_F(WindowTest, RunsTheEncoderOnTheFilesDroppedOnTheWindow) {
  ShortFolder in;
  MakeFolder(folder + "out");
  InstallStandInEncoder();
  const std::string third = GetACP() == 932 ? "\x95\x5c.mpg" : "d.mpg";
  const std::vector<std::string> inputs = {
      in.path() + "a.mpg", in.path() + "b c.mpg", in.path() + third};
  for (const std::string& input : inputs) CreateEmptyFile(input);

  Start();
  Drop(inputs);
  Sleep(500);
  SaveScreenshot(window, "window-" + std::to_string(GetACP()) + ".bmp");

  ChooseTemplate(VK_HOME);
  Fill(Control::kOutputDir, folder + "out");
  Fill(Control::kPrefix, "p");
  const std::string capture = SoundCapture();
  ASSERT_FALSE(capture.empty()) << "ZANTOR_SOUND_CAPTURE names no file";
  DeleteFileA(capture.c_str());
  Press(Control::kRun);

  const std::vector<std::string> outputs = {
      folder + "out\\p1.avi", folder + "out\\p2.avi", folder + "out\\p3.avi"};
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const std::string& output : outputs) {
          if (!FileExists(output)) return false;
        }
        return true;
      },
      kWaitMs));
  const std::string jobs = ReadBytes(dir / "temp.jobs");
  EXPECT_EQ(jobs.rfind("// $numjobs 3\r\n", 0), 0u) << jobs;
  for (const std::string& input : inputs) {
    EXPECT_NE(jobs.find("// $input \"" + input + "\""), std::string::npos)
        << input;
  }
  EXPECT_EQ(jobs, MakeJobs("example.job", folder + "out", "p", inputs));
  // Once no encoder window is left, the completion sound plays: the samples
  // of end.wav reach the sound device whole.
  const size_t samples = WaveDataBytes(ReadBytes(dir / "end.wav"));
  ASSERT_GT(samples, 0u);
  EXPECT_TRUE(WaitUntil(
      [&] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExA(capture.c_str(), GetFileExInfoStandard,
                                  &data))
          return false;
        return data.nFileSizeLow >= samples;
      },
      kWaitMs))
      << "the sound device got no samples of end.wav";
  // The status line ("wait." while the encoder works, then "complete.") is
  // not seen from outside: Qt paints it inside the window, and under Wine
  // its UI Automation tree cannot be walked below the window itself.

  Close();
}

// Names beyond the system's code page dropped as Explorer drops them (in
// UTF-16): a Japanese one, a Polish one and one beyond the Basic
// Multilingual Plane. They reach zantor whole: the work file shows them
// with "?" on its comment lines, as the encoder itself would, gives
// VirtualDubMod the short names of the files the code page cannot hold,
// and the stand-in encoder opens them all and makes every output.
TEST_F(WindowTest, NamesBeyondTheCodePageDroppedOnTheWindowReachTheEncoder) {
  ShortFolder in;
  MakeFolder(folder + "out");
  InstallStandInEncoder();
  std::wstring wide_folder(in.path().begin(), in.path().end());
  const std::vector<std::wstring> inputs = {
      wide_folder + L"\u52d5\u753b ep1.mpg",     // 動画
      wide_folder + L"\u0141\u00f3d\u017a.mpg",  // Łódź
      wide_folder + L"\U0001F3AC clip.mpg"};
  for (const std::wstring& input : inputs) {
    HANDLE file = CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }

  Start();
  Drop(inputs);
  Sleep(500);
  ChooseTemplate(VK_HOME);
  Fill(Control::kOutputDir, folder + "out");
  Fill(Control::kPrefix, "p");
  Press(Control::kRun);

  EXPECT_TRUE(WaitUntil(
      [&] {
        for (int number = 1; number <= 3; ++number) {
          if (!FileExists(folder + "out\\p" + std::to_string(number) + ".avi"))
            return false;
        }
        return true;
      },
      kWaitMs));
  const std::string jobs = ReadBytes(dir / "temp.jobs");
  const bool japanese = GetACP() == 932;
  for (const std::string& shown :
       {japanese ? std::string("\x93\xae\x89\xe6 ep1.mpg") : "?? ep1.mpg",
        std::string(japanese ? "??d?.mpg"
                             : "?\xF3"
                               "d?.mpg"),
        std::string("? clip.mpg")}) {
    EXPECT_NE(jobs.find("// $input \"" + in.path() + shown + "\""),
              std::string::npos)
        << shown << "\n"
        << jobs;
  }
  Close();
}

// The program started with a file, as "Send to" starts it, and a folder
// dropped on it: the folder gives its video files in natural order. The
// output folder "%inputdir%\enc" puts each output into a folder beside its
// input, which "run" makes; the work file is what zantor-cli writes for the
// same file and folder.
TEST_F(WindowTest, TakesItsArgumentsAndTheVideoFilesOfADroppedFolder) {
  ShortFolder in;
  InstallStandInEncoder();
  const std::string videos = in.path() + "v";
  MakeFolder(videos);
  for (const char* name : {"\\ep10.mpg", "\\ep2.mpg", "\\notes.txt"}) {
    CreateEmptyFile(videos + name);
  }
  CreateEmptyFile(in.path() + "a.mpg");

  Start({in.path() + "a.mpg"});
  Drop({videos});
  Sleep(500);
  ChooseTemplate(VK_HOME);
  Fill(Control::kOutputDir, "%inputdir%\\enc");
  Fill(Control::kPrefix, "p");
  // Made before the Run: its outputs in the folder are videos too.
  const std::string expected = MakeJobs("example.job", "%inputdir%\\enc", "p",
                                        {in.path() + "a.mpg", videos});
  Press(Control::kRun);

  const std::vector<std::string> outputs = {in.path() + "enc\\p1.avi",
                                            videos + "\\enc\\p2.avi",
                                            videos + "\\enc\\p3.avi"};
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const std::string& output : outputs) {
          if (!FileExists(output)) return false;
        }
        return true;
      },
      kWaitMs));
  const std::string jobs = ReadBytes(dir / "temp.jobs");
  EXPECT_NE(jobs.find("// $input \"" + videos + "\\ep2.mpg\""),
            std::string::npos)
      << jobs;
  EXPECT_EQ(jobs, expected);
  Close();
  for (const std::string& output : outputs) DeleteFileA(output.c_str());
  RemoveDirectoryA((in.path() + "enc").c_str());
  RemoveDirectoryA((videos + "\\enc").c_str());
  for (const char* name : {"\\ep10.mpg", "\\ep2.mpg", "\\notes.txt"}) {
    DeleteFileA((videos + name).c_str());
  }
  RemoveDirectoryA(videos.c_str());
}

// Files whose names do not fit the list and differ only in their middle,
// as a season's episodes, and at code page 932 Japanese names that differ
// only in their number (with ソ, whose second byte is "\"): each item is
// drawn as a picture of its own, so each tells which file it is.
TEST_F(WindowTest, ShowsWhatTellsEachOfTheDroppedFilesApart) {
  ShortFolder in;
  std::vector<std::string> names;
  for (int k = 1; k <= 6; ++k) {
    names.push_back(in.path() + "My Favourite Series - s01e0" +
                    std::to_string(k) + " - The Long Episode Title.mpg");
  }
  if (GetACP() == 932) {
    // 第0k話 とても長いエピソードのタイトルです.mpg
    const std::string title =
        "\x98"
        "b \x82\xc6\x82\xc4\x82\xe0\x92\xb7\x82\xa2\x83G\x83s\x83\\\x81[\x83h"
        "\x82\xcc\x83^\x83"
        "C\x83g\x83\x8b\x82\xc5\x82\xb7.mpg";
    for (int k = 1; k <= 3; ++k) {
      names.push_back(in.path() +
                      "\x91\xe6"
                      "0" +
                      std::to_string(k) + title);
    }
  }
  for (const std::string& name : names) CreateEmptyFile(name);

  Start();
  Drop(names);
  Sleep(500);
  SaveScreenshot(window, "names-" + std::to_string(GetACP()) + ".bmp");
  const std::vector<std::string> lines = ListTextLines(window);
  ASSERT_EQ(lines.size(), names.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(lines[i], lines[j]) << j << " " << i;
  }
  Close();
}

// Each check of "save" and "run" in turn, as the values come in: the box
// (caption "check") says what is missing or wrong, Enter dismisses it, and
// nothing is written, neither a job list nor the work file.
TEST_F(WindowTest, SaveAndRunShowTheFailedCheckAndWriteNothing) {
  MakeFolder(folder + "in1");
  MakeFolder(folder + "in2");
  MakeFolder(folder + "out");
  // At code page 932 the box must read the name back from the system's
  // bytes: 表 ends with the byte of "\".
  const std::string name = GetACP() == 932 ? "\x95\x5c.mpg" : "a.mpg";
  const std::string in1 = folder + "in1\\" + name;
  const std::string in2 = folder + "in2\\" + name;
  CreateEmptyFile(in1);
  CreateEmptyFile(in2);
  const std::vector<std::string> names_before = FolderNames(dir.path());

  Start();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string message;
  };
  const std::vector<Step> steps = {
      {"nothing chosen", [] {}, "select template"},
      {"a template chosen", [&] { ChooseTemplate(VK_HOME); },
       "output dir is blank"},
      {"an output folder typed",
       [&] { Fill(Control::kOutputDir, folder + "out"); }, "no files"},
      {"one name from two folders, not numbered",
       [&] {
         Drop({in1, in2});
         Press(Control::kSequence);
       },
       "same output twice: " + folder + "out\\" + name},
      {"the output folder is the input's",
       [&] {
         Press(Control::kClear);
         Drop({in1});
         Fill(Control::kOutputDir, folder + "in1");
       },
       "output would replace input: " + in1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    for (Control button : {Control::kSave, Control::kRun}) {
      SCOPED_TRACE(button == Control::kSave ? "save" : "run");
      Press(button);
      HWND box = NextWindow();
      ASSERT_NE(box, nullptr) << "no box";
      const BoxContent content = ReadBox(box);
      EXPECT_EQ(content.caption, "check");
      EXPECT_EQ(content.text, step.message);
      ASSERT_TRUE(Dismiss(box));
    }
  }

  Close();
  EXPECT_EQ(FolderNames(dir.path()), names_before);
  EXPECT_TRUE(FolderNames(dir / "out").empty());
}

// "save" asks for the file through the system's save dialog: a name typed
// without a suffix gets ".jobs", and the file holds what zantor-cli writes
// for the same values. Saved again under that name, the dialog asks before
// it replaces the file; confirmed, the file is written anew. Wine's dialog
// looks for an existing file under the name as typed, before the suffix is
// added, so the second time the name is typed whole.
TEST_F(WindowTest, SavesTheJobListUnderTheNameTypedInTheSaveDialog) {
  ShortFolder in;
  MakeFolder(folder + "lists");
  const std::string third = GetACP() == 932 ? "\x95\x5c.mpg" : "d.mpg";
  const std::vector<std::string> inputs = {in.path() + "a.mpg",
                                           in.path() + third};
  for (const std::string& input : inputs) CreateEmptyFile(input);
  const std::string out = folder + "out";
  const std::string expected = MakeJobs("example.job", out, "p", inputs);
  ASSERT_FALSE(expected.empty());
  const std::string saved = folder + "lists\\mine";

  Start();
  Drop(inputs);
  ChooseTemplate(VK_HOME);
  Fill(Control::kOutputDir, out);
  Fill(Control::kPrefix, "p");
  HWND dialog = SaveAs(saved);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(WaitGone(dialog));
  ASSERT_TRUE(WaitUntil([&] { return FileExists(saved + ".jobs"); }, kWaitMs));
  EXPECT_EQ(ReadBytes(saved + ".jobs"), expected);
  EXPECT_EQ(FolderNames(dir / "lists"), std::vector<std::string>{"mine.jobs"});

  WriteBytes(saved + ".jobs", "old");
  dialog = SaveAs(saved + ".jobs");
  ASSERT_NE(dialog, nullptr);
  HWND question = NextWindow();
  ASSERT_NE(question, nullptr) << "no question before replacing the file";
  // The system's own box, in the system's language: a question with Yes
  // and No, Yes the default.
  EXPECT_NE(GetDlgItem(question, IDYES), nullptr);
  EXPECT_NE(GetDlgItem(question, IDNO), nullptr);
  EXPECT_EQ(ReadBytes(saved + ".jobs"), "old");
  EXPECT_TRUE(Dismiss(question));
  EXPECT_TRUE(WaitGone(dialog));
  EXPECT_TRUE(WaitUntil([&] { return BytesIfAny(saved + ".jobs") == expected; },
                        kWaitMs));

  Close();
}

// File > "add job template" takes a job list that the encoder saved
// through the system's open dialog, turns it into a template in the job
// folder (as zantor-cli import-template does) and adds it to the template
// box, last: chosen there, it is the template that "save" fills in.
TEST_F(WindowTest, AddsAJobTemplateThroughTheFileMenu) {
  ShortFolder in;
  MakeFolder(folder + "lists");
  MakeFolder(folder + "cli-job");
  const std::string source = folder + "lists\\capture.jobs";
  CopyByAnsiNames(BuildTreePath(Fixture("saved-one-job.jobs")), source);
  const ProgramResult imported =
      RunProgram(folder + "zantor-cli.exe",
                 {"import-template", "--jobdir", folder + "cli-job", source});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The entry is named after the source file: "capture.jobs.job".
  const std::string entry =
      imported.out.substr(0, imported.out.find_first_of("\r\n"));
  ASSERT_EQ(entry, "capture.jobs.job");
  const std::vector<std::string> inputs = {in.path() + "a.mpg"};
  CreateEmptyFile(inputs[0]);

  Start();
  SetForegroundWindow(window);
  PressKeys({VK_MENU, 'F'});
  HWND menu = NextWindow();
  ASSERT_NE(menu, nullptr) << "no menu";
  // Opened from the keyboard, the menu highlights its first item.
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitGone(menu));
  HWND dialog = NextWindow();
  ASSERT_NE(dialog, nullptr) << "no open dialog";
  AnswerFileDialog(dialog, source);
  EXPECT_TRUE(WaitGone(dialog));
  const std::string made = folder + "job\\" + entry;
  ASSERT_TRUE(WaitUntil([&] { return FileExists(made); }, kWaitMs)) << made;
  EXPECT_EQ(ReadBytes(made), ReadBytes(folder + "cli-job\\" + entry));

  Drop(inputs);
  ChooseTemplate(VK_END);
  Fill(Control::kOutputDir, folder + "out");
  dialog = SaveAs(folder + "lists\\withnew");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(WaitGone(dialog));
  const std::string saved = folder + "lists\\withnew.jobs";
  ASSERT_TRUE(WaitUntil([&] { return FileExists(saved); }, kWaitMs));
  EXPECT_EQ(ReadBytes(saved), MakeJobs(entry, folder + "out", "", inputs));

  Close();
}

}  // namespace
}  // namespace zantor::testing
