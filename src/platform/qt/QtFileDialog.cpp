/*
 * Runs both open and save through one Qt-drawn modal QFileDialog. open() and save() differ only in
 * accept mode and file mode. Show() builds the dialog over the window DialogOwner picks,
 * preselects the first filter and offers the last chosen path through OfferedPath with that
 * filter. When the dialog is accepted, Show() remembers the chosen path and returns it with the
 * index of the filter in use.
 */
#include "platform/qt/QtFileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/qt/DialogOwner.h"

std::optional<FileChoice> QtFileDialog::open(const std::string& title,
                                             const std::vector<std::string>& filters) {
    return Show(false, title, filters);
}

std::optional<FileChoice> QtFileDialog::save(const std::string& title,
                                             const std::vector<std::string>& filters) {
    return Show(true, title, filters);
}

std::optional<FileChoice> QtFileDialog::Show(bool save, const std::string& title,
                                             const std::vector<std::string>& filters) {
    QStringList names;
    for (const std::string& f : filters) names << QString::fromStdString(f);

    // The owner lives through the whole exec(), so its destructor reactivates that window only
    // after the dialog has closed.
    const DialogOwner owner(parent_);
    QFileDialog dialog(owner.widget(), QString::fromStdString(title));
    dialog.setObjectName(kObjectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The name is used as typed: no default suffix.
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        dialog.selectNameFilter(names.first());
    }
    // The last path, as a file of the kind this dialog is for.
    if (!lastPath_.isEmpty())
        dialog.selectFile(QString::fromStdString(
            OfferedPath(lastPath_.toStdString(), filters.empty() ? std::string() : filters[0])));

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    lastPath_ = chosen.first();
    // indexOf gives -1 when the selected filter is not in the list, for example with no filters at
    // all, and that becomes index 0.
    const int filter = static_cast<int>(names.indexOf(dialog.selectedNameFilter()));
    return FileChoice{lastPath_.toStdString(), filter < 0 ? 0 : filter};
}
