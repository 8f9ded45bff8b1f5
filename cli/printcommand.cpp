/*
 * Prints a show's contact sheets to a PDF. The arguments are parsed first, so a usage error is
 * reported before any Qt application is started. printCommand then makes sure a GUI application
 * object exists, and printShow reads the document, draws the sheets and reports. Problems that
 * still leave a usable PDF are listed on `err` and turn the exit code into ExitPartial.
 */
#include "cli/printcommand.h"

#include "cli/commands.h"
#include "editor/printing/sheetprinter.h"
#include "editor/printing/systempaper.h"
#include "model/showdocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>

#include <charconv>
#include <memory>
#include <optional>

namespace slidora::cli {

namespace {

constexpr const char* Prefix = "slidora-cli: print: ";

int fail(std::ostream& err, const std::string& message) {
    err << Prefix << message << "\n";
    return ExitFailure;
}

struct PrintArguments {
    std::string show;
    std::string target;
    SheetOptions options;
    std::optional<QPageSize::PageSizeId> paper; ///< none: the system's default
    int dpi = 600;
};

// Both bounds are inclusive. The whole text must be the number, so "300dpi" gives nothing.
std::optional<int> parseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Fills `parsed`; returns the usage problem, or an empty string.
std::string parseArguments(std::span<const std::string> args, PrintArguments& parsed) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--layout" || a == "--footer" || a == "--paper" || a == "--dpi") {
            if (!hasValue)
                return a + " needs a value";
            const std::string& v = args[++i];
            if (a == "--layout") {
                const auto n = parseNumber(v, 1, 6);
                if (!n)
                    return "--layout takes 1 to 6";
                // The number is cast straight to the enum, so the accepted range has to match the
                // numbering of PrintLayout.
                parsed.options.layout = PrintLayout(*n);
            } else if (a == "--footer") {
                // Giving the option turns the footer on, even with an empty TEXT.
                parsed.options.footer = true;
                // The editor's footer field holds 128 characters.
                parsed.options.footerText =
                    QString::fromUtf8(v.data(), qsizetype(v.size())).left(128);
            } else if (a == "--paper") {
                if (v == "letter")
                    parsed.paper = QPageSize::Letter;
                else if (v == "a4")
                    parsed.paper = QPageSize::A4;
                else
                    return "--paper takes letter or a4";
            } else {
                const auto n = parseNumber(v, 72, 1200);
                if (!n)
                    return "--dpi takes 72 to 1200";
                parsed.dpi = *n;
            }
        } else if (a == "--frame-numbers") {
            parsed.options.frameNumbers = true;
        } else if (a == "--header") {
            parsed.options.header = true;
        } else if (a == "--comments") {
            parsed.options.comments = true;
        } else if (a.starts_with("--")) {
            // Only a double dash marks an option here; a name such as "-x" is taken as a file
            // name.
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return "expected SHOW.sdx OUT.pdf";
    parsed.show = positional[0];
    parsed.target = positional[1];
    return {};
}

// Needs a QGuiApplication to be alive for the whole call.
int printShow(const PrintArguments& a, std::ostream& out, std::ostream& err) {
    const ShowDocumentRead read = readShowDocument(a.show);
    // hasShow() decides whether there is anything to print. A show that was read with problems
    // passes here and is reported at the end through read.ok().
    if (!read.hasShow())
        return fail(err, "cannot read " + a.show + ": " + read.message);
    if (read.records.empty())
        return fail(err, a.show + " has no slides to print");

    // A copy, since `a` is const and the show's name and the print time are added only now.
    SheetOptions options = a.options;
    options.showName = QFile::decodeName(a.show.c_str());
    options.printedAt = QDateTime::currentDateTime();
    const std::vector<PrintSlide> slides = printSlidesOf(read.records);
    // The paper the editor's print dialog offers, unless the caller chose one.
    const QPageSize paper = a.paper ? QPageSize(*a.paper) : systemDefaultPageSize();
    PdfPageOutput output(QFile::decodeName(a.target.c_str()), paper, a.dpi);
    const PrintReport report = printContactSheets(slides, options, output, printLogo());
    if (!report.ok()) {
        // Takes away what was written so far, so that a script does not mistake a cut-off PDF for
        // a finished one.
        QFile::remove(QFile::decodeName(a.target.c_str()));
        return fail(err, "cannot write " + a.target + ": " + report.error.toStdString());
    }
    out << report.pages << " page(s), " << report.pictures << " picture(s)\n";
    for (const QString& problem : report.unreadable)
        err << Prefix << "left empty: " << problem.toStdString() << "\n";
    if (!read.ok())
        err << Prefix << read.message << "\n";
    // ExitOk needs both a cleanly read show and no unreadable picture. Otherwise the PDF stays in
    // place and the caller is told with ExitPartial.
    return report.unreadable.isEmpty() && read.ok() ? ExitOk : ExitPartial;
}

} // namespace

int printCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    PrintArguments parsed;
    if (const std::string problem = parseArguments(args, parsed); !problem.empty())
        return fail(err, problem);
    // Fonts need a GUI application; the offscreen platform serves without a display.
    if (QCoreApplication::instance()) {
        // Qt allows one application object per process, so an existing one is reused. A bare
        // QCoreApplication cannot be upgraded and has no font support, so it is refused.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return fail(err, "needs a GUI application object");
        return printShow(parsed, out, err);
    }
    // Must come before the QGuiApplication below, whose constructor picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to argc and uses argv for as long as the application lives. Declared
    // before `app`, these locals are destroyed after it.
    int argc = 1;
    char name[] = "slidora-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    return printShow(parsed, out, err);
}

} // namespace slidora::cli
