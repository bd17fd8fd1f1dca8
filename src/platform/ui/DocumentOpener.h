#pragma once

#include <QString>

#include <functional>

/** Opens a document or a web address with the desktop's opener (xdg-open); tests install a recorder. */
class DocumentOpener {
public:
    enum class Result {
        Opened,
        NotFound, ///< a local file that does not exist (or that the opener could not find)
        Failed,   ///< refused (not an http(s) address nor a local file), or the opener could not open it
    };
    virtual ~DocumentOpener() = default;
    /**
     * `target` is an http or https address, or the path of a local file (its name matched without regard
     * to case). Anything else, other schemes and file: addresses included, is refused. `done` gets the
     * result once, without blocking: at once for a refusal, else as soon as the opener exits or after its
     * wait (ProcessStarter::startOpener).
     */
    virtual void open(const QString& target, std::function<void(Result)> done);
};

DocumentOpener& documentOpener();
/** Null restores the real opener. */
void setDocumentOpener(DocumentOpener* opener);
