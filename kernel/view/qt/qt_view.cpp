#include "kernel/view/qt/qt_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "kernel/view/common/list_captions.h"
#include "kernel/view/qt/main_window.h"
#include "kernel/view/qt/qt_application.h"
#include "kernel/view/qt/right_release_filter.h"
#include "kernel/view/qt/row_list_view.h"

namespace qm::kernel {
namespace {

QColor colourOf(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

QtView::QtView(Runtime& runtime, Exit exit)
    : WindowView(runtime, exit), window_(std::make_unique<MainWindow>()) {
  refreshTimer_.setInterval(kRefreshMilliseconds);
  QObject::connect(&refreshTimer_, &QTimer::timeout, [this] { refresh(); });
}

QtView::~QtView() = default;

QString QtView::shown(std::string_view text) const {
  return QString::fromStdString(runtime_.shownText(text));
}

QWidget* QtView::window() const { return window_.get(); }

QMenu* QtView::menu(uint32_t menu) const {
  auto found = menus_.find(menu);
  return found == menus_.end() ? nullptr : found->second;
}

void QtView::loadWindow() {
  const WindowDescription& definition = runtime_.model().window();
  const UnitDescription* own = definition.windowUnit();
  // The client area holds every shown control at its stored rectangle.
  int clientWidth = 0;
  int clientHeight = 0;
  for (const UnitDescription& unit : definition.units) {
    if (&unit == own || isKernelType(unit.type, kKindMenuItem) || !unit.shown) continue;
    clientWidth = std::max(clientWidth, unit.rect.left + unit.rect.width);
    clientHeight = std::max(clientHeight, unit.rect.top + unit.rect.height);
  }
  if (own != nullptr) {
    widgets_[own->id] = window_.get();
    window_->move(own->rect.left, own->rect.top);
    window_->setWindowTitle(shown(runtime_.model().caption(own->id)));
  }
  useQtTranslations(runtime_.texts().language());
  window_->setFixedSize(clientWidth, clientHeight);
  // The window goes on screen first, its controls are made right after, all
  // before its first paint: the first control's text wakes Qt's
  // accessibility bridge, whose connection to the session bus need not hold
  // up the window's appearance.
  window_->show();
  for (const UnitDescription& unit : definition.units) {
    if (&unit == own || isKernelType(unit.type, kKindMenuItem)) continue;
    buildUnit(unit);
  }
  buildMenus();
  nameListsByTheirCaptions();
  applyState();
  refreshTimer_.start();
  if (own != nullptr) runtime_.raiseEvent(own->id, QM_EVENT_WINDOW_START_UP, 0, nullptr);
  // The folder named on the command line, dropped once the loop runs.
  if (auto folder = runtime_.takeStartFolder())
    QTimer::singleShot(0, window_.get(),
                       [this, path = std::move(*folder)] { runtime_.dropOntoTheWindow(path); });
}

void QtView::buildUnit(const UnitDescription& unit) {
  QWidget* widget = nullptr;
  QWidget* parent = window_.get();
  if (isKernelType(unit.type, kKindButton)) {
    auto* button = new QPushButton(shown(unit.text), parent);
    uint32_t id = unit.id;
    QObject::connect(button, &QPushButton::clicked,
                     [this, id] { runtime_.raiseEvent(id, QM_EVENT_ACTIVATED, 0, nullptr); });
    widget = button;
  } else if (isKernelType(unit.type, kKindListBox)) {
    auto* list = new RowListView(parent);
    auto* model = new ListModel(runtime_.model(), runtime_.texts(), unit.id, list);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The pointer's right button raises event -5 on its release (below); the
    // keyboard's context-menu request (the Menu key, Shift+F10) raises it
    // too, over the list's current row.
    list->setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette palette = list->palette();
    if (unit.textColour) palette.setColor(QPalette::Text, colourOf(*unit.textColour));
    if (unit.backColour) palette.setColor(QPalette::Base, colourOf(*unit.backColour));
    list->setPalette(palette);
    if (unit.cursor == kHandCursor) {
      list->setCursor(Qt::PointingHandCursor);
      list->viewport()->setCursor(Qt::PointingHandCursor);
    }
    auto* filter = new RightReleaseFilter(runtime_, unit.id, releasedAt_, list);
    list->viewport()->installEventFilter(filter);
    list->installEventFilter(filter);
    lists_[unit.id] = model;
    widget = list;
  } else if (libraryOfType(unit.type) >= 2) {
    widget = static_cast<QWidget*>(createSupportView(unit, unit.rect, parent));
    if (widget == nullptr) return;
  } else {
    return;
  }
  widget->setGeometry(unit.rect.left, unit.rect.top, unit.rect.width, unit.rect.height);
  widget->setVisible(unit.shown);
  if (unit.cursor == kHandCursor) widget->setCursor(Qt::PointingHandCursor);
  widgets_[unit.id] = widget;
}

// Assistive technology sees each list as a list named by its caption (the
// button and the labels are named by their own texts).
void QtView::nameListsByTheirCaptions() {
  const WindowDescription& window = runtime_.model().window();
  for (const auto& [list, caption] : captionsOfLists(window)) {
    QWidget* listWidget = widgets_[list];
    if (listWidget == nullptr) continue;
    listWidget->setAccessibleName(
        QString::fromStdString(nameOfCaption(runtime_.shownText(window.find(caption)->text))));
    if (auto* label = qobject_cast<QLabel*>(widgets_[caption].data())) label->setBuddy(listWidget);
  }
}

// Menus: a top-level entry is a QMenu, its items are actions. A hidden
// top-level menu stays off the menu bar and serves as a pop-up only; this
// window has no menu bar at all.
void QtView::buildMenus() {
  QMenu* current = nullptr;
  for (const UnitDescription& unit : runtime_.model().window().units) {
    if (!isKernelType(unit.type, kKindMenuItem)) continue;
    if (unit.menuLevel == 0) {
      current = new QMenu(shown(unit.text), window_.get());
      menus_[unit.id] = current;
      continue;
    }
    if (current == nullptr) continue;
    // A caption's part after a tab names the item's shortcut ("Ctrl+O"),
    // which works in the whole window, the menu closed.
    const QString caption = shown(unit.text);
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    QAction* action = current->addAction(caption.left(tab));
    action->setCheckable(unit.menuCheckItem);
    if (tab >= 0) {
      action->setShortcut(
          QKeySequence::fromString(caption.mid(tab + 1), QKeySequence::PortableText));
      action->setShortcutContext(Qt::WindowShortcut);
      window_->addAction(action);
    }
    uint32_t id = unit.id;
    QObject::connect(action, &QAction::triggered, [this, id] { runtime_.selectMenuItem(id); });
    actions_[id] = action;
  }
}

void QtView::showCaption(std::string_view text) { window_->setWindowTitle(shown(text)); }

void QtView::enableMenuItem(uint32_t menuItem, bool enabled) {
  auto action = actions_.find(menuItem);
  if (action != actions_.end()) action->second->setEnabled(enabled);
}

void QtView::checkMenuItem(uint32_t menuItem, bool checked) {
  auto action = actions_.find(menuItem);
  if (action != actions_.end()) action->second->setChecked(checked);
}

void QtView::enableButton(uint32_t button, bool enabled) {
  auto widget = widgets_.find(button);
  if (widget != widgets_.end() && widget->second) widget->second->setEnabled(enabled);
}

void QtView::refreshLists() {
  for (auto& [unit, model] : lists_) model->refresh();
}

std::optional<std::size_t> QtView::shownRows(uint32_t list) const {
  auto model = lists_.find(list);
  auto widget = widgets_.find(list);
  if (model == lists_.end() || widget == widgets_.end() ||
      qobject_cast<QAbstractItemView*>(widget->second) == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(model->second->rowCount());
}

void QtView::showCurrentItem(uint32_t list, int current) {
  auto* view = qobject_cast<QAbstractItemView*>(widgets_.at(list));
  if (current >= 0)
    view->setCurrentIndex(lists_.at(list)->index(current, 0));
  else
    view->clearSelection();
}

void QtView::runMessageLoop() {
  refresh();
  QApplication::exec();
  refreshTimer_.stop();
}

void QtView::post(std::function<void()> task) {
  if (runtime_.onWindowThread()) {
    task();
    return;
  }
  tasks_.post(std::move(task));
}

void QtView::runOnWindowThread(const std::function<void()>& task) {
  if (runtime_.onWindowThread()) {
    task();
    return;
  }
  tasks_.runAndWait(task);
}

Answer QtView::messageBox(const std::string& text, Buttons buttons, const std::string& title) {
  // A box that another thread (a worker) waits on blocks no window: closing
  // the window while it is up ends the program, as closing it does while
  // that thread works. The window's own handlers' boxes keep it blocked.
  const bool forAnotherThread = !runtime_.onWindowThread();
  Answer answer = Answer::Cancel;
  runOnWindowThread([&] {
    // The lists may have grown since the last refresh; show the box over the
    // current state.
    refresh();
    QMessageBox box(
        QMessageBox::NoIcon, QString::fromStdString(runtime_.texts().shown(title)),
        QString::fromStdString(runtime_.texts().shown(text)),
        buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
        forAnotherThread ? nullptr : window_.get());
    if (forAnotherThread) {
      // Modal to its own window alone, over the middle of the main window.
      box.setWindowModality(Qt::WindowModal);
      box.adjustSize();
      box.move(window_->geometry().center() - box.rect().center());
    }
    answer = box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
  });
  return answer;
}

void QtView::alert() {
  post([] { QApplication::beep(); });
}

void QtView::paintPending() {
  applyState();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtView::popUpMenu(uint32_t menu) {
  QMenu* popUp = this->menu(menu);
  if (popUp == nullptr) return;
  // Widgets are the window thread's alone; from another thread the menu opens
  // there, and the caller does not wait for it, as on that thread.
  post([this, popUp] {
    applyState();
    // Where the pointer action that asked for the menu happened; the
    // pointer's position is not known on every platform.
    popUp->popup(releasedAt_.isNull() ? QCursor::pos() : releasedAt_);
  });
}

void* QtView::unitWidget(uint32_t unit) {
  auto found = widgets_.find(unit);
  return found == widgets_.end() ? nullptr : found->second.data();
}

std::optional<std::string> QtView::chooseFolder() {
  // Qt's folder dialog: the desktop's own through its portal or platform
  // theme where there is one.
  const QString folder = QFileDialog::getExistingDirectory(window_.get());
  if (folder.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(folder).toStdString();
}

void QtView::showFatal(const std::string& text) {
  runOnWindowThread([&] {
    QMessageBox::critical(window_.get(), QStringLiteral("Quillmark"), QString::fromStdString(text));
  });
}

}  // namespace qm::kernel
