/*
 * Shows modal message, choice and file dialogs through Qt, and lets a hook answer each kind in
 * place of a window. MessageBox, MessageDlg and ShowMessage build a request, which ShowMessageBox
 * turns into a window, turning the clicked button back into a modal result. ChoiceDialog writes
 * the picks into the caller's settings, while TOpenDialog::Run keeps the chosen names in the
 * dialog object for both open and save. The three hooks are shared by the whole process. Each is
 * tested before EnsureGuiSystem, so an answered call builds no Qt window here.
 */
#include "platform/gui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <map>

#include "platform/graphics/GuiSystem.h"

namespace {

// A function-local static is built on first use, so a hook can be set while other static objects
// are still being initialised.
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

// Atomic, so beeps from several threads are all counted.
std::atomic<Integer> beeps{0};

// mrAll and mrYesToAll both map to Qt's YesToAll, so this mapping can't be reversed;
// ShowMessageBox finds the answer by button pointer instead.
QMessageBox::StandardButton StandardButtonOf(TModalResult r) {
  switch (r) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    case mrAll: return QMessageBox::YesToAll;
    case mrNoToAll: return QMessageBox::NoToAll;
    case mrYesToAll: return QMessageBox::YesToAll;
    default: return QMessageBox::NoButton;
  }
}

}  // namespace

// Hands back the previous hook so that the caller can restore it later. Passing an empty hook
// brings the real window back.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
  TMessageBoxHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

TModalResult ShowMessageBox(const TMessageBoxRequest& request) {
  if (Hook()) return Hook()(request);
  EnsureGuiSystem();
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(request.Caption));
  box.setText(QString::fromStdString(request.Text));
  switch (request.Icon) {
    case miError: box.setIcon(QMessageBox::Critical); break;
    case miQuestion: box.setIcon(QMessageBox::Question); break;
    case miWarning: box.setIcon(QMessageBox::Warning); break;
    case miInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Keyed by the button object rather than its Qt kind, so mrAll and mrYesToAll stay apart though
  // they look alike to Qt.
  std::map<QAbstractButton*, TModalResult> results;
  for (TModalResult r : request.Buttons) {
    QAbstractButton* b = box.addButton(StandardButtonOf(r));
    results[b] = r;
    if (r == request.DefaultButton) box.setDefaultButton(static_cast<QPushButton*>(b));
  }
  box.exec();
  auto it = results.find(box.clickedButton());
  if (it != results.end()) return it->second;
  // Closed from the frame: Cancel where there is one, else the only button.
  for (TModalResult r : request.Buttons)
    if (r == mrCancel) return mrCancel;
  // With several buttons and no mrCancel among them, the result is mrCancel all the same, so
  // callers can get an answer they did not offer.
  return request.Buttons.size() == 1 ? request.Buttons[0] : mrCancel;
}

namespace {
TChoiceDialogHook& ChoiceHook() {
  static TChoiceDialogHook hook;
  return hook;
}
}  // namespace

TChoiceDialogHook SetChoiceDialogHook(TChoiceDialogHook hook) {
  TChoiceDialogHook old = std::move(ChoiceHook());
  ChoiceHook() = std::move(hook);
  return old;
}

// Returns true only when the choices were accepted. In the window path, cancelling leaves
// aSettings untouched.
bool ChoiceDialog(const std::string& aTitle, std::vector<TChoiceSetting>& aSettings) {
  if (ChoiceHook()) return ChoiceHook()(aTitle, aSettings);
  EnsureGuiSystem();
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromStdString(aTitle));
  // The dialog owns the layout and the widgets made below and deletes them when it leaves scope,
  // so the pointers in boxes are good only until then.
  auto* form = new QFormLayout(&dialog);
  std::vector<QComboBox*> boxes;
  for (const TChoiceSetting& setting : aSettings) {
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QString::fromStdString(setting.Caption));
    for (const std::string& choice : setting.Choices) box->addItem(QString::fromStdString(choice));
    // Adding the first item makes Qt select it, so an index past the end must be set to -1 to show
    // an empty box. With three choices, Index 3 gives -1.
    box->setCurrentIndex(setting.Index < static_cast<Integer>(setting.Choices.size()) ? setting.Index : -1);
    auto* label = new QLabel(QString::fromStdString(setting.Caption + ":"), &dialog);
    label->setBuddy(box);
    form->addRow(label, box);
    boxes.push_back(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  // boxes was filled in the order of aSettings, so position i matches in both. A box left empty
  // writes back -1.
  for (size_t i = 0; i < boxes.size(); ++i) aSettings[i].Index = boxes[i]->currentIndex();
  return true;
}

Integer MessageBox(const std::string& text, const std::string& caption, Cardinal flags) {
  TMessageBoxRequest req;
  req.Text = text;
  req.Caption = caption;
  // The icon sits in the second hex digit of flags and the button set in the lowest, so each is
  // masked out before it is compared.
  switch (flags & 0xF0) {
    case MB_ICONERROR: req.Icon = miError; break;
    case MB_ICONQUESTION: req.Icon = miQuestion; break;
    case MB_ICONWARNING: req.Icon = miWarning; break;
    case MB_ICONINFORMATION: req.Icon = miInformation; break;
    default: req.Icon = miNone;
  }
  switch (flags & 0x0F) {
    case MB_OKCANCEL: req.Buttons = {mrOk, mrCancel}; break;
    case MB_ABORTRETRYIGNORE: req.Buttons = {mrAbort, mrRetry, mrIgnore}; break;
    case MB_YESNOCANCEL: req.Buttons = {mrYes, mrNo, mrCancel}; break;
    case MB_YESNO: req.Buttons = {mrYes, mrNo}; break;
    case MB_RETRYCANCEL: req.Buttons = {mrRetry, mrCancel}; break;
    default: req.Buttons = {mrOk};
  }
  const size_t def = (flags & MB_DEFBUTTON2) ? 1 : 0;
  // Button order matters here, as the default is picked by position. MB_YESNO with MB_DEFBUTTON2
  // gives position 1, mrNo; with a lone OK button the position is clamped to 0, mrOk.
  req.DefaultButton = req.Buttons[std::min(def, req.Buttons.size() - 1)];
  // The modal results of these buttons equal the Windows answer codes.
  return ShowMessageBox(req);
}

TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, Integer) {
  TMessageBoxRequest req;
  req.Text = msg;
  switch (type) {
    case mtWarning: req.Caption = "Warning"; req.Icon = miWarning; break;
    case mtError: req.Caption = "Error"; req.Icon = miError; break;
    case mtInformation: req.Caption = "Information"; req.Icon = miInformation; break;
    case mtConfirmation: req.Caption = "Confirm"; req.Icon = miQuestion; break;
    case mtCustom: req.Caption = Application()->GetTitle(); break;
  }
  // The set has no order of its own, so this table fixes it, and the first button present becomes
  // the default. A set of mbCancel and mbYes gives mrYes, mrCancel, with mrYes as default.
  static const std::pair<TMsgDlgBtn, TModalResult> order[] = {
      {mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel}, {mbAbort, mrAbort},
      {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}, {mbNoToAll, mrNoToAll},
      {mbYesToAll, mrYesToAll}};
  for (const auto& [b, r] : order)
    if (buttons.Contains(b)) req.Buttons.push_back(r);
  // An empty set still needs a button, and front() below needs an element.
  if (req.Buttons.empty()) req.Buttons.push_back(mrOk);
  req.DefaultButton = req.Buttons.front();
  return ShowMessageBox(req);
}

void ShowMessage(const std::string& msg) {
  TMessageBoxRequest req;
  req.Text = msg;
  req.Caption = Application()->GetTitle();
  req.Buttons = {mrOk};
  req.DefaultButton = mrOk;
  ShowMessageBox(req);
}

void MessageBeep(Cardinal) {
  // Counted before the check, so calls made without a Qt application show up in MessageBeepCount
  // too.
  ++beeps;
  if (QApplication::instance()) QApplication::beep();
}

Integer MessageBeepCount() { return beeps.load(); }

// ---- file dialogs ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TOpenDialog, TComponent, [](TClassBuilder<TOpenDialog>& b) {
  b.Property("DefaultExt", &TOpenDialog::GetDefaultExt, &TOpenDialog::SetDefaultExt);
  b.Property("FileName", &TOpenDialog::GetFileName, &TOpenDialog::SetFileName);
  b.Property("Filter", &TOpenDialog::GetFilter, &TOpenDialog::SetFilter);
  // Counts from 1, so 1 means the first name and pattern pair of Filter.
  b.Property("FilterIndex", &TOpenDialog::GetFilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  b.Property("InitialDir", &TOpenDialog::GetInitialDir, &TOpenDialog::SetInitialDir);
  b.Property("Options", &TOpenDialog::GetOptions, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing}.Bits());
  b.Property("Title", &TOpenDialog::GetTitle, &TOpenDialog::SetTitle);
})
FOLIAN_IMPLEMENT_CLASS(TSaveDialog, TOpenDialog, nullptr)

namespace {
TOpenDialog::THook& FileHook() {
  static TOpenDialog::THook hook;
  return hook;
}

// "Text files|*.txt|All|*.*" -> Qt's "Text files (*.txt);;All (*.*)".
QStringList QtFilters(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Takes the parts in pairs and drops a last name that has no pattern. An empty filter splits
  // into one empty part, so it yields no entries.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    // Qt separates patterns by spaces: "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
    patterns.replace(';', ' ');
    out << parts[i] + " (" + patterns + ")";
  }
  return out;
}
}  // namespace

TOpenDialog::THook TOpenDialog::SetHook(THook hook) {
  THook old = std::move(FileHook());
  FileHook() = std::move(hook);
  return old;
}

// Returns false when nothing was chosen, leaving the stored names as they were. Saving takes a
// single name even if ofAllowMultiSelect is set.
bool TOpenDialog::Run(bool save) {
  const bool multiple = !save && options_.Contains(ofAllowMultiSelect);
  std::vector<std::string> chosen;
  if (FileHook()) {
    const std::string answer = FileHook()(*this, save);
    if (multiple) {
      std::size_t start = 0;
      // The hook separates several names by newlines, and empty pieces are skipped: "a\n\nb" gives
      // a and b.
      while (start < answer.size()) {
        std::size_t end = answer.find('\n', start);
        if (end == std::string::npos) end = answer.size();
        if (end > start) chosen.push_back(answer.substr(start, end - start));
        start = end + 1;
      }
    } else if (!answer.empty()) {
      chosen.push_back(answer);
    }
  } else {
    EnsureGuiSystem();
    QFileDialog dlg;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save       ? QFileDialog::AnyFile
                    : multiple ? QFileDialog::ExistingFiles
                    : options_.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    dlg.setWindowTitle(QString::fromStdString(title_));
    const QStringList filters = QtFilters(filter_);
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      // An index outside the list is ignored and Qt's own selection stands; with two filters, 3
      // selects nothing here.
      if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dlg.selectNameFilter(filters[filterIndex_ - 1]);
    }
    if (!initialDir_.empty()) dlg.setDirectory(QString::fromStdString(initialDir_));
    // Comes after setDirectory because a name without a path is resolved against the dialog's
    // current directory.
    if (!fileName_.empty()) dlg.selectFile(QString::fromStdString(fileName_));
    if (!defaultExt_.empty()) dlg.setDefaultSuffix(QString::fromStdString(defaultExt_));
    if (!options_.Contains(ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    for (const QString& file : dlg.selectedFiles()) {
      chosen.push_back(file.toStdString());
      if (!multiple) break;
    }
    // indexOf gives -1 when the filter is not in the list, so FilterIndex becomes 0 if there were
    // no filters. A hook's answer never reaches this line.
    filterIndex_ = static_cast<Integer>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  }
  if (chosen.empty()) return false;
  // The first name must be copied before the vector is moved into files_.
  fileName_ = chosen.front();
  files_ = std::move(chosen);
  return true;
}

bool TOpenDialog::Execute() { return Run(false); }

// Fills the same fields as an open dialog, with exactly one name on success.
bool TSaveDialog::Execute() { return Run(true); }
