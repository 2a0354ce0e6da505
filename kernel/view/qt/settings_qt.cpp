// The user's settings in a Qt settings file: `$XDG_CONFIG_HOME/<program>.ini`
// ($HOME/.config without it), the program named as its executable is.
#include <QCoreApplication>
#include <QSettings>

#include "kernel/core/settings.h"

namespace qm::kernel {
namespace {

class FileSettings final : public Settings {
 public:
  // A QSettings of its own for each call: they may come from any thread.
  std::optional<int32_t> integer(const std::string& name) override {
    const QVariant value = file().value(QString::fromStdString(name));
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (!value.isValid() || !isNumber) return std::nullopt;
    return number;
  }
  void setInteger(const std::string& name, int32_t value) override {
    QSettings settings = file();
    settings.setValue(QString::fromStdString(name), value);
    settings.sync();
  }

 private:
  static QSettings file() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::applicationName());
  }
};

}  // namespace

std::unique_ptr<Settings> userSettings() { return std::make_unique<FileSettings>(); }

}  // namespace qm::kernel
