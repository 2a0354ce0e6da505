// The whole program on the Qt view, offscreen: a folder dropped from a file
// manager onto the source list, the deletion with its questions answered by
// clicking the boxes' buttons, a refused drop. One run per process, so the
// scenario is one test; the build makes it twice, for a desktop that speaks
// Chinese and for one that speaks English (QM_DESKTOP_LANGUAGE).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/definition/program_ids.h"
#include "kernel/testing/offscreen_run.h"
#include "platform/testing/temp_folder.h"

// GNU-style linkers define __start_ plus the section name for a section named like a C identifier,
// so this is the first byte of qm_image.
extern "C" unsigned char __start_qm_image[];

namespace qm::app {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Answers every message box as a user would, noting the alert signals given
// before it.
class BoxAnswerer {
 public:
  // A modal box runs its own event loop inside the call that opened it, so the test's code stands
  // still while the box is up. The timer fires in that loop every 10 ms and answers from within.
  explicit BoxAnswerer(kernel::Runtime& runtime) : runtime_(runtime) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answerOpenBox(); });
    timer_.start();
  }

  void answerNextQuestionWith(QMessageBox::StandardButton button) { answers_.push_back(button); }
  // While held, boxes stay open unanswered.
  void hold(bool held) { held_ = held; }

  // The OK buttons' texts of the boxes answered so far.
  const Texts& okTexts() const { return okTexts_; }

  // Hands over the events noted since the last call and empties the list, after adding alerts that
  // no box has followed yet.
  Texts take() {
    noteAlerts();
    Texts taken;
    taken.swap(events_);
    return taken;
  }

 private:
  void noteAlerts() {
    // alerts_ is the number already noted, so just the new ones are added.
    for (; alerts_ < kernel::testing::alertsGiven(runtime_); ++alerts_) events_.push_back("alert");
  }

  void answerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || held_) return;
    noteAlerts();
    std::string event = "[";
    event += box->windowTitle().toStdString();
    event += "] ";
    event += box->text().toStdString();
    events_.push_back(event);
    okTexts_.push_back(box->button(QMessageBox::Ok)->text().toStdString());
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    if (box->button(QMessageBox::Cancel) != nullptr && !answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    box->button(answer)->click();
  }

  kernel::Runtime& runtime_;
  QTimer timer_;
  bool held_ = false;
  int alerts_ = 0;
  Texts events_;
  Texts okTexts_;
  std::deque<QMessageBox::StandardButton> answers_;
};

// Polls for about five seconds. qWait runs the event loop between the checks, so timers and posted
// work get through. done may be called many times, and once more at the end.
bool waitUntil(const std::function<bool()>& done) {
  for (int waited = 0; waited < 5000; waited += 10) {
    if (done()) return true;
    QTest::qWait(10);
  }
  return done();
}

// Counts the times a window was blocked by a modal box.
class BlockedCounter : public QObject {
 public:
  explicit BlockedCounter(QWidget* window) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) ++count;
    return false;
  }
};

// The window's captions as they change, each with what was on screen then:
// whether a message box still showed, and whether `watched` still existed.
class CaptionRecorder : public QObject {
 public:
  CaptionRecorder(QWidget* window, fs::path watched)
      : window_(window), watched_(std::move(watched)) {
    window->installEventFilter(this);
  }
  Texts captions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::WindowTitleChange) return false;
    bool boxShown = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      boxShown = boxShown || (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible());
    }
    captions.push_back(window_->windowTitle().toStdString() + (boxShown ? " [box shown]" : "") +
                       (fs::exists(watched_) ? " [file there]" : ""));
    return false;
  }

 private:
  QWidget* window_;
  fs::path watched_;
};

// The URL a file manager hands over: the path's bytes, percent-encoded.
QUrl fileUrl(const fs::path& path) {
  return QUrl::fromEncoded("file://" +
                           QByteArray::fromStdString(path.string()).toPercentEncoding("/"));
}

void dropOnto(QWidget* list, const fs::path& path) {
  // Must outlive both sendEvent calls, which deliver at once; the events hold a pointer to it.
  QMimeData mime;
  mime.setUrls({fileUrl(path)});
  // An item view receives drags and drops on its viewport, not on the outer widget.
  QWidget* target = static_cast<QAbstractItemView*>(list)->viewport();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// What the window shows, in the desktop's language.
struct ShownTexts {
  std::string sourceCaption, button, keepReadout, deleteReadout;
  std::string notice, warning, confirm, done, dropFirst, nameMismatch, pathUnusable;
  std::string ok, confirmDetail, deleting;
};
const ShownTexts kChinese{"▼原文件(将 \"History\" 文件夹拖入其中)",
                          "删除",
                          "保留文件大小:0M",
                          "待删除大小:0M",
                          "提示",
                          "警告",
                          "此操作不可逆，确认删除？",
                          "处理完毕！",
                          "请先在上方原文件框中拖入指定文件夹",
                          "文件名不匹配，禁止拖入！",
                          "文件夹路径含有无法识别的字符，禁止拖入！",
                          "确定",
                          "将删除 1 个文件（共 0M），位于：",
                          "正在删除 0 / 1"};
const ShownTexts kEnglish{
    "▼Source files (drop a \"History\" folder here)",
    "Delete",
    "Size kept: 0M",
    "Size to delete: 0M",
    "Notice",
    "Warning",
    "This cannot be undone. Delete the files?",
    "Done!",
    "First drop the \"History\" folder onto the source list above",
    "The name does not match: only a folder named \"History\" can be dropped here!",
    "The folder's path holds characters that cannot be read: it cannot be dropped here!",
    "OK",
    "1 file (0M) will be deleted, in: ",
    "Deleting 0 / 1"};

Texts shown(kernel::QtView& view, uint32_t list) {
  view.refresh();
  auto* listView = static_cast<QAbstractItemView*>(view.unitWidget(list));
  Texts texts;
  for (int row = 0; row < listView->model()->rowCount(); ++row) {
    texts.push_back(listView->model()->index(row, 0).data().toString().toStdString());
  }
  return texts;
}

TEST(QtRunTest, DropDeleteAndRefuseOnTheWindow) {
  const std::string desktopLanguage = QM_DESKTOP_LANGUAGE;
  const ShownTexts& text = desktopLanguage.starts_with("zh") ? kChinese : kEnglish;
  auto box = [](const std::string& title, const std::string& message) {
    return "[" + title + "] " + message;
  };
  // A folder name outside ASCII travels as percent-encoded UTF-8.
  const platform::testing::TempFolder temp("qm_qt_run_历史");
  const fs::path work = temp.path();
  const fs::path history = work / "History";
  fs::create_directories(history);
  for (const char* name : {"plan.~(1).dat", "plan.~(2).dat"}) std::ofstream(history / name) << "x";
  // "a" and a byte that is not UTF-8; beside it the folder that the byte's
  // replacement character would name.
  const fs::path notUtf8 = work / "a\xff" / "History";
  const fs::path replaced = work / "a\xef\xbf\xbd" / "History";
  for (const fs::path& folder : {notUtf8, replaced}) {
    fs::create_directories(folder);
    for (const char* name : {"plan.~(1).dat", "plan.~(2).dat"}) std::ofstream(folder / name) << "x";
  }
  // Its scan ends with a warning: a name without a form in the code page.
  const fs::path leftOut = work / "LeftOut" / "History";
  fs::create_directories(leftOut);
  for (const char* name : {"plan.~(1).dat", "\xff.dat"}) std::ofstream(leftOut / name) << "x";

  auto code = kernel::testing::runWithQtView(
      reinterpret_cast<uintptr_t>(__start_qm_image),
      [&](kernel::Runtime& runtime, kernel::QtView& view) {
        BoxAnswerer boxes(runtime);
        auto* button = static_cast<QPushButton*>(view.unitWidget(QM_UNIT_BUTTON_DELETE));
        auto* source = static_cast<QWidget*>(view.unitWidget(QM_UNIT_LIST_SOURCE));
        EXPECT_EQ(view.window()->windowTitle(), "Quillmark");
        EXPECT_FALSE(button->isEnabled());
        // Every unit the window shows stands where the image's definition puts it.
        for (const kernel::UnitDescription& unit : runtime.program().window.units) {
          auto* widget = static_cast<QWidget*>(view.unitWidget(unit.id));
          if (widget == nullptr || widget == view.window()) continue;
          EXPECT_EQ(widget->geometry(),
                    QRect(unit.rect.left, unit.rect.top, unit.rect.width, unit.rect.height))
              << std::hex << unit.id;
        }
        EXPECT_EQ(view.unitWidget(QM_UNIT_DROP_OBJECT), nullptr);
        EXPECT_EQ(button->text().toStdString(), text.button);
        auto* caption =
            qobject_cast<QLabel*>(static_cast<QWidget*>(view.unitWidget(QM_UNIT_LABEL_SOURCE)));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text().toStdString(), text.sourceCaption);
        // Assistive technology reads the list by its caption, the shape before it left out.
        EXPECT_EQ(source->accessibleName().toStdString(),
                  text.sourceCaption.substr(std::string_view("▼").size()));
        for (uint32_t shownUnit : {QM_UNIT_LABEL_KEEP, QM_UNIT_LABEL_DELETE, QM_UNIT_LABEL_SOURCE,
                                   QM_UNIT_LIST_KEEP, QM_UNIT_LIST_DELETE, QM_UNIT_LIST_SOURCE})
          EXPECT_NE(view.unitWidget(shownUnit), nullptr) << std::hex << shownUnit;

        dropOnto(static_cast<QWidget*>(view.unitWidget(QM_UNIT_LIST_DELETE)), history);
        QTest::qWait(100);
        EXPECT_TRUE(shown(view, QM_UNIT_LIST_SOURCE).empty()) << "only the source list takes drops";

        dropOnto(source, history);
        ASSERT_TRUE(waitUntil([&] { return shown(view, QM_UNIT_LIST_DELETE).size() == 2; }));
        EXPECT_EQ(shown(view, QM_UNIT_LIST_SOURCE).size(), 3u);
        EXPECT_EQ(shown(view, QM_UNIT_LIST_KEEP), (Texts{"plan.~(2).dat", text.keepReadout}));
        EXPECT_EQ(shown(view, QM_UNIT_LIST_DELETE), (Texts{"plan.~(1).dat", text.deleteReadout}));
        ASSERT_TRUE(waitUntil([&] {
          view.refresh();
          return button->isEnabled();
        }));
        EXPECT_EQ(view.window()->windowTitle(), "Quillmark");

        const std::string confirm =
            box(text.notice, text.confirm + "\n" + text.confirmDetail + history.string());
        boxes.answerNextQuestionWith(QMessageBox::Cancel);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(boxes.take(), (Texts{"alert", confirm}));
        EXPECT_TRUE(fs::exists(history / "plan.~(1).dat"));

        // The caption shows the progress, with the confirmation gone before
        // the first file is deleted, and is itself again before the end box.
        CaptionRecorder captions(view.window(), history / "plan.~(1).dat");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(boxes.take(), (Texts{"alert", confirm, box(text.notice, text.done)}));
        EXPECT_EQ(captions.captions, (Texts{text.deleting + " [file there]", "Quillmark"}));
        EXPECT_FALSE(fs::exists(history / "plan.~(1).dat"));
        EXPECT_TRUE(fs::exists(history / "plan.~(2).dat"));
        EXPECT_TRUE(shown(view, QM_UNIT_LIST_SOURCE).empty());
        EXPECT_TRUE(shown(view, QM_UNIT_LIST_KEEP).empty());
        EXPECT_TRUE(shown(view, QM_UNIT_LIST_DELETE).empty());

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(boxes.take(), (Texts{"alert", box(text.notice, text.dropFirst)}));

        dropOnto(source, work);
        Texts refused;
        waitUntil([&] {
          for (std::string& event : boxes.take()) refused.push_back(std::move(event));
          return refused.size() >= 2;
        });
        EXPECT_EQ(refused, (Texts{"alert", box(text.warning, text.nameMismatch)}));
        runtime.waitForThreads();

        dropOnto(source, notUtf8);
        refused.clear();
        waitUntil([&] {
          for (std::string& event : boxes.take()) refused.push_back(std::move(event));
          return refused.size() >= 2;
        });
        EXPECT_EQ(refused, (Texts{"alert", box(text.warning, text.pathUnusable)}));
        EXPECT_EQ(boxes.okTexts(), Texts(boxes.okTexts().size(), text.ok))
            << "Qt's buttons speak it too";
        runtime.waitForThreads();
        EXPECT_TRUE(shown(view, QM_UNIT_LIST_SOURCE).empty()) << "nothing is scanned";
        // The worker ends its run without the window's thread once its box is
        // answered; the run must not end under it.
        runtime.waitForThreads();

        // A worker's box blocks no window: a close while it waits (a close
        // the window system sends is refused to a blocked window) ends the run.
        BlockedCounter blocked(view.window());
        boxes.hold(true);
        int blockedWhileShown = -1;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
          if (QApplication::activeModalWidget() == nullptr || blockedWhileShown >= 0) return;
          blockedWhileShown = blocked.count;
          view.window()->close();
        });
        closer.start();
        dropOnto(source, leftOut);
        EXPECT_TRUE(waitUntil([&] { return blockedWhileShown >= 0; }));
        EXPECT_EQ(blockedWhileShown, 0) << "the worker's box blocks the window";
      },
      {desktopLanguage});
  ASSERT_TRUE(code) << code.error().message;
  EXPECT_EQ(*code, 0);
}

}  // namespace
}  // namespace qm::app
