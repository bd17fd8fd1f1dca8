#pragma once

#include <QString>

/** Opens a document or a web address with the user's default program; tests install a recorder. */
class DocumentOpener {
public:
    enum class Result {
        Opened,
        NotFound, ///< a local file that does not exist
        Failed,   ///< refused (not an http(s) address nor a local file) or no program would take it
    };
    virtual ~DocumentOpener() = default;
    /**
     * `target` is an http or https address, or the path of a local file (its name matched without regard
     * to case). Anything else, other schemes and file: addresses included, is refused.
     */
    virtual Result open(const QString& target);
};

DocumentOpener& documentOpener();
/** Null restores the real opener. */
void setDocumentOpener(DocumentOpener* opener);
