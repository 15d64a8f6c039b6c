// XEditWin: loading and saving exactly, the title and tab, the modified state and its questions.
#include "diary/editwin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "docbase/filedialog.h"
#include "docbase/host.h"
#include "util/messages.h"
#include "xlib/registry.h"

namespace {

// Edits one text file and writes it back with the line ends it came with. LoadText reads the raw
// bytes, turns them into the CR LF text the edit control needs and keeps a copy in saved_;
// Modified compares the control with that copy. SaveText undoes the conversion and hands the bytes
// to WriteWhole, which replaces the file in one step. dir_, name_, lineEnd_, tooBig_ and saved_
// describe the same document and must change together. SaveFirst stands before closing, so changed
// text is not dropped without a question.
constexpr int kCmdClose = 101, kCmdSave = 102, kCmdSaveAs = 103;

// Used for names that are shown or sent as titles; paths keep the case they were given.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string PathOf(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The text belongs to the host window, so the pointer is for immediate use.
const char* ProgramTitle() {
    DocumentHost* host = CurrentDocumentHost();
    XLibBase* w = host ? host->HostWindow() : nullptr;
    return w && w->Title[0] ? w->Title : "Text Editor";
}

// Writes the bytes beside the file and puts them in its place in one step: a write that fails
// leaves the old file as it was. "" when done, else why not.
std::string WriteWhole(const std::string& path, const std::string& bytes) {
    // The temporary file lies in the same directory because rename cannot move a file to another
    // file system. mkstemp replaces the X's in tmpl, which from then on holds the real name.
    std::string tmpl = path + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return std::strerror(errno);
    // mkstemp creates the file readable by its owner only, so the mode of the old file is copied
    // to it; 07777 strips the file type bits. A new file gets 0644.
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    // write may accept only part of the data, so each round goes on from done; a call interrupted
    // by a signal is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The reason is fetched before close and unlink, which can overwrite errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return why;
        }
        done += static_cast<size_t>(n);
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the name
    // pointing at an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(tmpl.c_str());
        return why;
    }
    // Until this succeeds the old file is still in place, and other programs see either the old
    // contents or the new.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(tmpl.c_str());
        return why;
    }
    return "";
}

}  // namespace

XEditWin::XEditWin(const DocumentPlace& place) : XLibWindow(place.parent, "") {
    X = place.x;
    Y = place.y;
    Width = place.width;
    Height = place.height;
    // With a Status other than 0 no children are created; Modified and the size and focus messages
    // test edit_ for that.
    if (Status != 0) return;
    frame_ = new XLibGroup(this, "", kFrameId, 0, 0, Width, Height, 48, 0, 0, 0);
    edit_ = new XLibEdit(this, "", kEditId, 1, 1, Width - 2 > 1 ? Width - 2 : 1, Height - 2 > 1 ? Height - 2 : 1, 0,
                         true, 0);
    edit_->Style = 0x50B110C4;
    title_ = "Text Editor";
}

XEditWin::~XEditWin() {
    if (DocumentHost* host = CurrentDocumentHost()) host->SetStatusText("");
}

void XEditWin::ClassInfo(WNDCLASSA* wc) {
    XLibWindow::ClassInfo(wc);
    wc->lpszClassName = "XEditWin";
    wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

void XEditWin::CreateParams(XLibCreateRecord* record) { record->Style = 0x56010000; }

void XEditWin::Init() {
    RefreshTitle();
    SendTitle();
    if (edit_->Hwnd) SetFocus(edit_->Hwnd);
}

void XEditWin::HintText(char* out, int size) {
    if (!out || size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "File Information...\n\nPath\t= %s\nName\t= %s\nType\t= Text File",
                  dir_.c_str(), name_.c_str());
}

void XEditWin::RefreshTitle() {
    // Both parts are needed: after a failed load the directory is still set but the name is empty,
    // and the title says Untitled.
    title_ = !dir_.empty() && !name_.empty() ? "Text Editor : [ " + Lower(name_) + " ]" : "Text Editor : [ Untitled ]";
    if (DocumentHost* host = CurrentDocumentHost()) host->SetStatusText(title_.c_str());
}

void XEditWin::SendTitle() {
    if (!Parent) return;
    const std::string shown = Lower(name_);
    DocumentHost* host = CurrentDocumentHost();
    XLibBase* frame = host ? host->HostWindow() : nullptr;
    // SendMessage returns only when the frame has handled the message, so the pointer to the local
    // string stays valid; a posted message would arrive after the string is gone.
    if (frame && frame->Hwnd) SendMessageA(frame->Hwnd, XLM_TITLECHANGED, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

// Compares contents and keeps no flag: text typed and then removed again counts as unchanged.
bool XEditWin::Modified() const { return edit_ && edit_->Hwnd && edit_->Text() != saved_; }

// Replaces the current text without asking, so a caller that wants to keep changes must deal with
// them first. The titles are refreshed after a failed load too, since LoadText may have cleared
// the name.
int16_t XEditWin::OpenText(const char* dir, const char* name) {
    dir_ = dir ? dir : "";
    name_ = name ? name : "";
    int16_t r = LoadText();
    RefreshTitle();
    SendTitle();
    if (edit_->Hwnd) SetFocus(edit_->Hwnd);
    return r;
}

// Everything is reset first, so each failure leaves an empty, unmodified document. Without a
// directory or a name it returns -1 and shows no message.
int16_t XEditWin::LoadText() {
    edit_->SetText("");
    saved_.clear();
    tooBig_ = false;
    lineEnd_ = "\n";
    if (dir_.empty() || name_.empty()) return -1;
    const std::string path = PathOf(dir_, name_);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        char text[600];
        std::snprintf(text, sizeof text, "The file %.400s cannot be read: %s", path.c_str(), std::strerror(errno));
        MessageBoxA(Hwnd, text, ProgramTitle(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        // With no name, a later save asks for one and does not write over the file that could not
        // be read.
        name_.clear();
        return -1;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    // One CR LF anywhere marks the whole file as CR LF, and its bytes are then passed on
    // unchanged. A file without line breaks counts as LF.
    if (bytes.find("\r\n") != std::string::npos) lineEnd_ = "\r\n";
    // The edit holds CR LF line ends.
    std::string text;
    // The four bytes "a\nb\n" become the six bytes "a\r\nb\r\n".
    if (lineEnd_ == "\n") {
        text.reserve(bytes.size() + bytes.size() / 16);
        for (char c : bytes) {
            if (c == '\n') text += '\r';
            text += c;
        }
    } else {
        text = std::move(bytes);
    }
    // The size is measured after the conversion, so an LF file with many short lines reaches the
    // limit with fewer bytes on disk.
    if (static_cast<long>(text.size()) >= kTooBig - 4) {
        // Only whole lines that fit are shown, and the file is never saved from this text.
        size_t cut = text.rfind("\r\n", static_cast<size_t>(kTooBig - 4));
        // The + 2 keeps the line break of the last whole line. If no line break lies within the
        // limit, nothing is shown.
        text.resize(cut == std::string::npos ? 0 : cut + 2);
        tooBig_ = true;
        ErrorBox("File 'Too Big'", 4);
    }
    edit_->SetText(text.c_str());
    edit_->SetSel(0, 0);
    // Taken from the control and not from text, so anything the control itself alters while
    // loading does not count as a change by the user.
    saved_ = edit_->Text();
    return 0;  // shown, also in part
}

// Returns 0 when written, 1 when the write failed, and -1 when nothing was tried: no name, or a
// file that was loaded only in part.
int16_t XEditWin::SaveText() {
    if (dir_.empty() || name_.empty()) return -1;
    const std::string path = PathOf(dir_, name_);
    if (tooBig_) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "%.400s is too big for the editor (320 KB or more) and was loaded only in part: saving it would "
                      "cut it short. Nothing was written.",
                      path.c_str());
        MessageBoxA(Hwnd, text, ProgramTitle(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return -1;
    }
    std::string text = edit_->Text();
    std::string bytes;
    if (lineEnd_ == "\n") {
        bytes.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb" and a CR
            // standing alone is kept.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            bytes += text[i];
        }
    } else {
        bytes = text;
    }
    std::string why = WriteWhole(path, bytes);
    if (!why.empty()) {
        char msg[700];
        std::snprintf(msg, sizeof msg, "The file %.400s could not be saved: %s\n\nThe text is kept in the editor.",
                      path.c_str(), why.c_str());
        MessageBoxA(Hwnd, msg, ProgramTitle(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 1;
    }
    // Set only after a successful write; after a failed one the text still counts as modified and
    // closing asks again.
    saved_ = text;
    return 0;
}

// The new directory and name are put in place first because SaveText takes its path from them; if
// it fails, the old ones come back and the document keeps its identity.
bool XEditWin::SaveAs() {
    char dir[260], name[260];
    std::snprintf(dir, sizeof dir, "%s", dir_.c_str());
    std::snprintf(name, sizeof name, "%s", name_.c_str());
    if (FileDialog(Hwnd, dir, name, "Save Text File", kFdTxt, kFdTxt) != 0) return false;
    const std::string oldDir = dir_, oldName = name_;
    dir_ = dir;
    name_ = name;
    // Another file: the text is all the user's now, and new files take LF line ends.
    const bool wasTooBig = tooBig_;
    // Only a document without a name is set to LF; a copy of a named file keeps the line ends of
    // the original.
    if (oldName.empty()) lineEnd_ = "\n";
    if (SaveText() != 0) {
        dir_ = oldDir;
        name_ = oldName;
        tooBig_ = wasTooBig;
        return false;
    }
    return true;
}

// True means the caller may go on: nothing changed, the user chose No, or the save worked. Cancel,
// a cancelled file dialog and a failed save all give false, which keeps the text. The question is
// used as a format and must contain exactly one %s, for the name.
bool XEditWin::SaveFirst(const char* question) {
    if (!Modified()) return true;
    char text[600];
    std::snprintf(text, sizeof text, question, name_.empty() ? "Untitled" : Lower(name_).c_str());
    int a = MessageBoxA(Hwnd, text, ProgramTitle(), MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
    if (a == IDNO) return true;
    if (a != IDYES) return false;
    if (name_.empty() || dir_.empty()) return SaveAs();
    return SaveText() == 0;
}

BOOL XEditWin::CanClose() {
    return SaveFirst("The text of %s has changed.\n\nDo you want to save it before closing ?") ? TRUE : FALSE;
}

void XEditWin::Command(int id) {
    switch (id) {
        // Empties the editor but leaves the window open. The directory is kept and serves as the
        // starting folder of the next file dialog.
        case kCmdClose:
            if (!SaveFirst("The text of %s has changed.\n\nDo you want to save it before closing ?")) return;
            edit_->SetText("");
            saved_.clear();
            name_.clear();
            tooBig_ = false;
            lineEnd_ = "\n";
            break;
        case kCmdSave:
            if (name_.empty() || dir_.empty())
                SaveAs();
            else
                SaveText();
            break;
        case kCmdSaveAs: SaveAs(); break;
        default: return;
    }
    // Reached also after a failed or cancelled save; the titles then show the name that still
    // applies.
    RefreshTitle();
    SendTitle();
    if (edit_->Hwnd) SetFocus(edit_->Hwnd);
}

LRESULT XEditWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE: {
            int w = LOWORD(lParam), h = HIWORD(lParam);
            if (frame_ && frame_->Hwnd) SetWindowPos(frame_->Hwnd, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
            if (edit_ && edit_->Hwnd)
                SetWindowPos(edit_->Hwnd, nullptr, 1, 1, w - 2 > 1 ? w - 2 : 1, h - 2 > 1 ? h - 2 : 1,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETFOCUS:
            if (edit_ && edit_->Hwnd) SetFocus(edit_->Hwnd);
            return 0;
        case XLM_TABSELECTED: RefreshTitle(); return 0;
        case WM_COMMAND:
            // The edit control reports its own events through WM_COMMAND as well; they are kept
            // away from the menu commands.
            if (LOWORD(wParam) != kEditId && LOWORD(wParam) != kFrameId) Command(LOWORD(wParam));
            return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterTextEditor(bool on) {
    // As the constructor cannot return an error, a window that failed to open is told by its
    // Status.
    DocumentFactory make = [](const DocumentPlace& place) -> TblrDocument* { return new XEditWin(place); };
    RegisterDocumentFactory(kDocText, on ? make : nullptr);
}
