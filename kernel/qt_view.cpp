#include "kernel/qt_view.h"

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

#include "kernel/list_captions.h"
#include "kernel/main_window.h"
#include "kernel/qt_application.h"
#include "kernel/right_release_filter.h"
#include "kernel/row_list_view.h"

namespace qm::kernel {
namespace {

QColor colourOf(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

QtView::QtView(Runtime& runtime, Exit exit)
    : runtime_(runtime), exit_(exit), window_(std::make_unique<MainWindow>()) {
  refreshTimer_.setInterval(kRefreshMilliseconds);
  QObject::connect(&refreshTimer_, &QTimer::timeout, [this] { refresh(); });
}

QtView::~QtView() = default;

QString QtView::shown(std::string_view text) const { return QString::fromStdString(runtime_.shownText(text)); }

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
  if (own != nullptr) runtime_.raiseEvent(own->id, 0, 0, nullptr);
  // The folder named on the command line, dropped once the loop runs.
  if (auto folder = runtime_.takeStartFolder())
    QTimer::singleShot(0, window_.get(), [this, path = std::move(*folder)] { runtime_.dropOntoTheWindow(path); });
}

void QtView::buildUnit(const UnitDescription& unit) {
  QWidget* widget = nullptr;
  QWidget* parent = window_.get();
  if (isKernelType(unit.type, kKindButton)) {
    auto* button = new QPushButton(shown(unit.text), parent);
    uint32_t id = unit.id;
    QObject::connect(button, &QPushButton::clicked,
                     [this, id] { runtime_.raiseEvent(id, 0, 0, nullptr); });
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
    const auto& modules = runtime_.supportModules();
    std::size_t index = libraryOfType(unit.type) - 1;
    if (index < modules.size() && modules[index].library != nullptr &&
        modules[index].library->create_view != nullptr) {
      const std::string text = runtime_.shownText(unit.text);
      qm_unit_view_info info{runtime_.program().window.windowId,
                             unit.id,
                             unit.rect.left,
                             unit.rect.top,
                             unit.rect.width,
                             unit.rect.height,
                             text.c_str(),
                             unit.shown ? 1 : 0};
      widget = static_cast<QWidget*>(
          modules[index].library->create_view(kindOfType(unit.type), parent, &info));
    }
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
    listWidget->setAccessibleName(QString::fromStdString(nameOfCaption(runtime_.shownText(window.find(caption)->text))));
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
      action->setShortcut(QKeySequence::fromString(caption.mid(tab + 1), QKeySequence::PortableText));
      action->setShortcutContext(Qt::WindowShortcut);
      window_->addAction(action);
    }
    uint32_t id = unit.id;
    QObject::connect(action, &QAction::triggered, [this, id] { runtime_.selectMenuItem(id); });
    actions_[id] = action;
  }
}

void QtView::applyState() {
  uint64_t revision = runtime_.model().stateRevision();
  if (revision == appliedState_) return;
  appliedState_ = revision;
  UnitModel& model = runtime_.model();
  for (const UnitDescription& unit : model.window().units) {
    if (isKernelType(unit.type, kKindWindow)) {
      window_->setWindowTitle(shown(model.caption(unit.id)));
    } else if (isKernelType(unit.type, kKindMenuItem)) {
      auto action = actions_.find(unit.id);
      if (action != actions_.end()) {
        action->second->setEnabled(model.enabled(unit.id));
        if (unit.menuCheckItem) action->second->setChecked(model.checked(unit.id));
      }
    } else if (isKernelType(unit.type, kKindButton)) {
      auto widget = widgets_.find(unit.id);
      if (widget != widgets_.end() && widget->second)
        widget->second->setEnabled(model.enabled(unit.id));
    }
  }
}

// A list's current item follows the model only when the model's value
// changes, so the user's own selection and scrolling are left alone between
// the program's writes.
void QtView::applyCurrentItems() {
  for (auto& [unit, listModel] : lists_) {
    auto widget = widgets_.find(unit);
    auto* list = widget == widgets_.end() ? nullptr : qobject_cast<QAbstractItemView*>(widget->second);
    if (list == nullptr) continue;
    int current = runtime_.model().integerProperty(unit, QM_PROP_LIST_CURRENT);
    auto applied = appliedCurrent_.find(unit);
    if (applied != appliedCurrent_.end() && applied->second == current) continue;
    if (current >= listModel->rowCount()) continue;  // its rows are not shown yet
    appliedCurrent_[unit] = current;
    if (current >= 0)
      list->setCurrentIndex(listModel->index(current, 0));
    else
      list->clearSelection();
  }
}

void QtView::refresh() {
  for (auto& [unit, model] : lists_) model->refresh();
  applyState();
  applyCurrentItems();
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

void QtView::programThreadEnded() {
  // A run has ended: catch up now rather than at the next tick.
  post([this] { refresh(); });
}

void QtView::stateChanged() {
  if (runtime_.onWindowThread()) applyState();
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
