// Page 3's status line after a failed run: the archiver's cause fits the label's one
// line at the label's own font, and a cut one ends with an ellipsis that is drawn.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/kit/drawing.h"
#include "tests/wine/wizard/wizard_test_support.h"
#include "wizard/main_window.h"
#include "wizard/status_line.h"

using namespace runtime;
using namespace wizard_test;

namespace {

constexpr const char* kEllipsis = "…";

bool EndsWith(const Text& text, const Text& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One past the rightmost column that the text inks when the label's font draws it on
// a line far wider than the label, where nothing is cut; 0 for no ink at all.
int InkedWidth(Unit& label, const Text& text) {
  runtime::FontSetting font = *label.Form()->font;
  font.render_mode = 4;  // the glyphs alone, without the glow around them
  kit::Look look;
  const int width = 2000, height = ReadInt(label, UnitHeight);
  if (!look.Make(width, height)) return -1;
  {
    Gdiplus::Graphics graphics(look.bitmap.get());
    kit::DrawText(graphics, kit::Widen(text), font, 0, 255, kit::Box{0, 0, width, height},
                  kit::AlignmentFromCode(label.Form()->alignment));
  }
  int inked = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = inked; x < width; ++x) {
      if (look.pixels[static_cast<std::size_t>(y) * width + x] >> 24) inked = x + 1;
    }
  }
  return inked;
}

class StatusLine : public WizardWindow {};

TEST_F(StatusLine, AFailedRunsCauseFitsTheLabelAndACutOneEndsWithAVisibleEllipsis) {
  const Text long_folder =
      Temp() + "主题与壁纸收藏\\二〇二六年冬季更新\\blocked\\Tormesk-Plumetta工具箱的安装位置\\korvenith";
  const struct Cause {
    const char* name;
    Text line;  // the archiver's error line; empty: a real run into `folder`
    Text folder;
    bool cut;
  } causes[] = {
      {"short", "error: disk full", wizard::kDefaultInstallPath, false},
      {"Latin",
       "error: cannot create file D:\\Games\\Desktop Themes\\Collected Wallpapers\\Winter Update\\"
       "wallpaper-mountain-lake-evening.jpg: There is not enough space on the disk.",
       wizard::kDefaultInstallPath, true},
      {"Chinese",
       "error: 磁盘空间不足，无法写入桌面主题与壁纸收藏中的文件，请清理磁盘后重新运行安装程序，或者选择其他磁盘上的文件夹",
       wizard::kDefaultInstallPath, true},
      {"mixed",
       "error: cannot create file D:\\游戏\\桌面主题\\壁纸收藏\\冬季更新\\山间湖泊的傍晚景色.jpg: 磁盘空间不足。",
       wizard::kDefaultInstallPath, true},
      // A file where a folder on the way to the install folder goes: the archiver
      // names the install folder and the path that is in the way.
      {"a long install folder", "", long_folder, true},
  };
  for (const Cause& c : causes) {
    SCOPED_TRACE(c.name);
    Unit& label = Control("标签EX21");  // the run below leaves this window loaded
    Text shown;
    if (c.line.empty()) {
      const Text blocked = c.folder.substr(0, c.folder.find("\\blocked") + 8);
      for (std::size_t at = Temp().size(); at < blocked.size(); ++at) {
        if (blocked[at] == '\\') CreateDirectoryA(blocked.substr(0, at).c_str(), nullptr);
      }
      WriteText(blocked, "in the way");
      Write(Control("编辑框EX2"), EditText, c.folder);
      Control("按钮EX4").Raise(EventKind::Click);
      ASSERT_EQ(ReadText(Control("标签EX20"), LabelText), "安装失败");
      shown = ReadText(label, LabelText);
      EXPECT_EQ(shown.rfind("cannot create the output folder ", 0), 0u) << shown;
    } else {
      shown = wizard::FitCauseToLabel(label, c.line, c.folder);
    }
    const int width = ReadInt(label, UnitWidth);
    ASSERT_EQ(width, 584);
    EXPECT_LE(MeasureText(label, shown), width) << shown;
    const int inked = InkedWidth(label, shown);
    EXPECT_GT(inked, 0) << shown;
    EXPECT_LE(inked, width) << shown;
    EXPECT_EQ(EndsWith(shown, kEllipsis), c.cut) << shown;
    if (c.cut) {
      // The cut keeps what fits: less than a character and the ellipsis stays free.
      EXPECT_GE(inked, width - 32) << shown;
      // The ellipsis is drawn, after the text it follows.
      EXPECT_GT(inked, InkedWidth(label, shown.substr(0, shown.size() - Text(kEllipsis).size()))) << shown;
    }
    if (!c.line.empty()) {
      // What is shown is the cause from its start, without the log's tag.
      const Text head = c.cut ? shown.substr(0, shown.size() - Text(kEllipsis).size()) : shown;
      EXPECT_EQ(c.line.substr(Text("error: ").size()).rfind(head, 0), 0u) << shown;
    }
  }
}

}  // namespace
