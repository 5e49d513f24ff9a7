/*
 * Prepares the block's receive buffer, builds paths for dump files, copies names into fixed fields
 * and turns state and error numbers into German texts. The two text lookups keep no state and
 * return string literals, which the caller must neither free nor change. A number they don't know
 * gets a general text, so their result is never null.
 */
#include "transmit/ktmi_block.h"

#include <cstring>

// One zero byte more than KTMI_RECEIVE_SIZE: it still ends the data when a full-size receive fills
// the rest.
KtmiSharedBlock::KtmiSharedBlock() : receive(KTMI_RECEIVE_SIZE + 1, 0) {}

// Without a folder the name is returned alone and so is relative to the current directory;
// otherwise "dump" and "a.bin" give "dump/a.bin".
std::string KtmiSharedBlock::DumpPath(const char* name) const {
  if (dumpFolder.empty()) return name;
  return dumpFolder + "/" + name;
}

// Cuts the text to capacity - 1 characters: "TRANSPONDER" in a field of 8 becomes "TRANSPO". A
// null text gives an empty field, and a capacity of 0 writes nothing.
void KtmiCopyName(char* field, std::size_t capacity, const char* text) {
  if (capacity == 0) return;
  std::size_t n = 0;
  if (text != nullptr) {
    while (n + 1 < capacity && text[n] != '\0') ++n;
    std::memcpy(field, text, n);
  }
  // Clears the whole rest, so no bytes of a longer earlier name remain; n is at most capacity - 1,
  // which leaves room for the terminator.
  std::memset(field + n, 0, capacity - n);
}

// Some states share a text, such as the TPIP and HTTP data states, so a text does not identify its
// state.
const char* KtmiGetStatusText(std::int32_t state) {
  switch (state) {
    case KTMI_STATUS_STARTING: return "Das KTMI System wird gestartet";
    case KTMI_STATUS_INITIALIZING: return "Das KTMI System wird initialisiert";
    case KTMI_STATUS_TPIP_CALLING: return "Der Transponder wird über TPIP angerufen";
    case KTMI_STATUS_TPIP_REQUEST: return "Die Anfrage wird übertragen";
    case KTMI_STATUS_TPIP_REQUESTCOMMIT: return "Die Antwort auf die Anfrage wird erwartet";
    case KTMI_STATUS_TPIP_DATA: return "Die Daten werden übertragen";
    case KTMI_STATUS_TPIP_COMMIT: return "Die Bestätigung wird erwartet";
    case KTMI_STATUS_HTTP_CALLING: return "Der Transponder wird über HTTP angerufen";
    case KTMI_STATUS_HTTP_DATA: return "Die Daten werden übertragen";
    case KTMI_STATUS_HTTP_COMMIT: return "Die Bestätigung wird erwartet";
    case KTMI_STATUS_ABORT: return "Die Übertragung wurde abgebrochen";
    case KTMI_STATUS_FINISHEDOK: return "Die Übertragung wurde erfolgreich abgeschlossen";
    case KTMI_STATUS_FINISHEDBAD: return "Die Übertragung konnte nicht durchgeführt werden";
    default: return "Unbekannter oder unerwarteter Protokollzustand";
  }
}

const char* KtmiGetErrorText(std::int32_t error) {
  switch (error) {
    case KTMI_ERR_NONE: return "Kein Fehler vorhanden";
    case KTMI_ERR_TIMEOUT: return "Die maximale Verbindungswartezeit ist erfolglos abgelaufen.";
    case KTMI_ERR_NO_TRANSPONDER: return "Kein Primärtransponder angegeben";
    case KTMI_ERR_NO_PROCESS: return "Kein Prozessname angegeben";
    case KTMI_ERR_RESOLVE: return "Transpondername nicht als Internet-Adresse auflösbar.";
    case KTMI_ERR_SOCKET: return "TCP/IP Socket konnt nicht angelegt werden";
    case KTMI_ERR_CONNECT: return "Es konnte keine Verbindung zum Transponder aufgebaut werden";
    case KTMI_ERR_TCPIP: return "TCP/IP Verbindung konnte nicht hergestellt werden";
    case KTMI_ERR_SEND: return "Fehler beim Versenden der Daten";
    case KTMI_ERR_RECEIVE: return "Fehler beim Empfangen der Daten";
    case KTMI_ERR_REQUEST_REJECTED: return "Der Transponder hat den Request abgelehnt";
    case KTMI_ERR_CONTAINER_REJECTED: return "Der Transponder hat den Datencontainer abgelehnt";
    case KTMI_ERR_BAD_COMMIT: return "Commit entsprach nicht dem erwarteten Datenformat";
    case KTMI_ERR_NO_CONTENT_LENGTH: return "HTTP Header enthielt keine Längenangabe für den Inhalt";
    case KTMI_ERR_CONTENT_TOO_LONG: return "HTTP Inhalt zu lang";
    default: return "Unbekannter oder nicht verzeichneter Fehler";
  }
}
