/*
 * Sends a printout to the system printer or, when there is none, to a PDF file the user names, and
 * reports afterwards when the page was not taken. ChoosePrintTarget runs before painting and
 * FinishPrintTarget after endDocument.
 */
#include "platform/Printer.h"

#include "platform/FileDialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

namespace {
constexpr const char* kPdfFilter = "PDF files (*.pdf)";
}

std::optional<PrintTarget> ChoosePrintTarget(Printer& printer, FileDialog& files,
                                             MessageBox& messages) {
    // With a default printer the user is never asked for a file; the empty pdf marks the printer.
    if (printer.useSystemPrinter()) return PrintTarget{};
    const std::optional<FileChoice> chosen = files.save("", {kPdfFilter});
    if (!chosen || chosen->path.empty()) return std::nullopt;
    const std::optional<std::string> pdf = NameToWrite(chosen->path, ".pdf", messages);
    if (!pdf) return std::nullopt;
    // Checked before setOutputFile, so nothing is painted for a file that would be refused.
    if (const std::string why = CheckSaveTarget(*pdf); !why.empty()) {
        messages.show("Cannot save " + *pdf + ":\n" + why + ".", "", MessageIcon::Warning);
        return std::nullopt;
    }
    printer.setOutputFile(*pdf);
    return PrintTarget{*pdf};
}

void FinishPrintTarget(const PrintTarget& target, bool sent, Printer& printer,
                       MessageBox& messages) {
    if (target.pdf.empty()) {
        if (!sent) messages.show("The printer did not take the page.", "", MessageIcon::Warning);
        return;
    }
    // Back to the printer, so that a later printout does not go into this PDF file.
    printer.setOutputFile("");
    if (!sent)
        messages.show("Cannot save " + target.pdf +
                          ":\nthe PDF file could not be written. Any earlier file of that name "
                          "is unchanged.",
                      "", MessageIcon::Warning);
}
