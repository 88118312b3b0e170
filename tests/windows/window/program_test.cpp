// zantor.exe as a person meets it on Windows: started from the folder of the
// release package, with nothing else beside it, and watched from outside
// through what the system shows: its top-level windows, their client areas
// and the text of its message boxes (which a message box copies to the
// clipboard on Ctrl+C, as the system's own boxes do).

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"

namespace zantor::testing {
namespace {

constexpr int kClientWidth = 225;
constexpr int kClientHeight = 308;  // below the menu bar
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

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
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

/// File names offered as Explorer offers them: CF_HDROP, a DROPFILES
/// header and the ANSI names, each NUL-terminated, with one more NUL.
class FileDrop : public IDataObject, public IDropSource {
 public:
  explicit FileDrop(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += name + '\0';
    list += '\0';
    drop_files_ = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop_files_));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
           list.size());
    GlobalUnlock(drop_files_);
  }
  ~FileDrop() { GlobalFree(drop_files_); }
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

/// zantor.exe of a folder, started as Explorer starts it, with the folder
/// as its working folder.
class Program {
 public:
  explicit Program(const std::string& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = "\"" + folder + "zantor.exe\"";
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
  }

  std::string folder;  // the program folder, ending with "\"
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

// Three files dropped from outside as Explorer drops them, among them a
// name with a blank and, at code page 932, one whose second byte is "\"
// (表 is 0x95 0x5C); then a template, an output folder and a prefix typed,
// and "run": the stand-in encoder, installed as the encoder in the folder
// that vdmdir names, receives all three from the work file.
TEST_F(ProgramTest, RunsTheEncoderOnTheFilesDroppedOnTheWindow) {
  MakeFolder(folder + "in");
  MakeFolder(folder + "out");
  MakeFolder(folder + "vdm");
  CopyByAnsiNames(BuildTreePath(ZANTOR_STAND_IN_ENCODER),
                  folder + "vdm\\VirtualDubMod.exe");
  WriteBytes(dir / "zantor.ini",
             "vdmdir=" + folder + "vdm\r\nendwav=end.wav\r\n");
  const std::string third = GetACP() == 932 ? "\x95\x5c.mpg" : "d.mpg";
  const std::vector<std::string> inputs = {
      folder + "in\\a.mpg", folder + "in\\b c.mpg", folder + "in\\" + third};
  for (const std::string& input : inputs) CreateEmptyFile(input);

  Program program(folder);
  std::set<HWND> seen;
  HWND window = program.NextWindow(seen);
  ASSERT_NE(window, nullptr) << "no window";
  FileDrop drop(inputs);
  EXPECT_NE(drop.DropAt(ListPoint(window)),
            static_cast<DWORD>(DROPEFFECT_NONE));
  Sleep(500);
  SaveScreenshot(window, "window-" + std::to_string(GetACP()) + ".bmp");

  // The template box has the focus; the tab order then runs through the
  // list, save, clear, the output folder, the prefix, the check box and
  // run.
  SetForegroundWindow(window);
  PressKey(VK_DOWN);
  PressKey(VK_TAB, 4);
  TypeText(folder + "out");
  PressKey(VK_TAB);
  TypeText("p");
  PressKey(VK_TAB, 2);
  PressKey(VK_SPACE);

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

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0);
}

}  // namespace
}  // namespace zantor::testing
