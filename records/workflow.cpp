/*
 * Keeps the workflow settings of an object and moves them between memory, the binary record and
 * XML. One property table ties each stored tag to a member, and both Serialize and XmlExchange run
 * over it, so the two forms cannot disagree about which member a tag means. The binary form
 * follows the table's own order, while XML follows a separate list of tags.
 */
#include "records/workflow.h"

#include "records/property_table.h"
#include "records/record_io.h"

WORKFLOW::WORKFLOW() {
  // Set here because SetDefaults leaves mustsign alone: a later call to it keeps the current
  // value.
  mustsign = 0;
  SetDefaults();
}

// The object owns its encryptioncert block and gives it up here.
WORKFLOW::~WORKFLOW() { MemBlockFreeAndClear(encryptioncert); }

// Empties a text by setting its first byte to NUL; older characters stay behind it, so the arrays
// must be read as terminated texts.
void WORKFLOW::SetDefaults() {
  usesignature = 0;
  signatureproc[0] = '\0';
  useencryption = 0;
  // Frees whatever block is held, so the member needs a defined value even when the constructor
  // makes this call.
  MemBlockFreeAndClear(encryptioncert);
  encryptionproc[0] = '\0';
  useemail = 0;
  flag6 = 0;
  emailaddr[0] = emailrcvr[0] = emailhead[0] = emailtext[0] = '\0';
  usetransponder = 0;
  ptransponder[0] = stransponder[0] = '\0';
  process[0] = text201[0] = text202[0] = treeplace[0] = followupurl[0] = '\0';
  followupask = 0;
  for (auto& field : customfield) field[0] = '\0';
}

namespace {

// Tags of the record.
enum : std::uint16_t {
  // The numbers are what stored records are searched by: after renumbering, a value in an existing
  // record would count as absent.
  TAG_USEEMAIL = 1,
  TAG_EMAILADDR = 2,
  TAG_EMAILRCVR = 3,
  TAG_EMAILHEAD = 4,
  TAG_EMAILTEXT = 5,
  TAG_FLAG6 = 6,
  TAG_USETRANSPONDER = 100,
  TAG_PTRANSPONDER = 101,
  TAG_STRANSPONDER = 102,
  TAG_FOLLOWUPURL = 105,
  TAG_FOLLOWUPASK = 106,
  TAG_PROCESS = 200,
  TAG_TEXT201 = 201,
  TAG_TEXT202 = 202,
  TAG_TREEPLACE = 300,
  TAG_USESIGNATURE = 400,
  TAG_SIGNATUREPROC = 401,
  TAG_MUSTSIGN = 402,
  TAG_USEENCRYPTION = 500,
  TAG_ENCRYPTIONPROC = 501,
  TAG_ENCRYPTIONCERT = 503,
  // New tags must stay clear of the whole range 600 to 619.
  TAG_CUSTOMFIELD1 = 600,  // .. 619
};

using P = Prop<WORKFLOW>;

// The record in file order (tag 6 right after tag 1, 300 before 100).
constexpr PropertyDesc<WORKFLOW> kProperties[] = {
    P::U4<&WORKFLOW::useemail>(TAG_USEEMAIL, 0).Child("useemail"),
    P::U4<&WORKFLOW::flag6>(TAG_FLAG6, 0),
    P::String<&WORKFLOW::emailaddr>(TAG_EMAILADDR).Child("emailaddr"),
    P::String<&WORKFLOW::emailrcvr>(TAG_EMAILRCVR).Child("emailrcvr"),
    P::String<&WORKFLOW::emailhead>(TAG_EMAILHEAD).Child("emailhead"),
    P::String<&WORKFLOW::emailtext>(TAG_EMAILTEXT).Child("emailtext"),
    P::String<&WORKFLOW::treeplace>(TAG_TREEPLACE).Child("treeplace"),
    P::U4<&WORKFLOW::usetransponder>(TAG_USETRANSPONDER, 0).Child("usetransponder"),
    P::String<&WORKFLOW::ptransponder>(TAG_PTRANSPONDER).Child("ptransponder"),
    P::String<&WORKFLOW::stransponder>(TAG_STRANSPONDER).Child("stransponder"),
    P::String<&WORKFLOW::followupurl>(TAG_FOLLOWUPURL),
    P::U4<&WORKFLOW::followupask>(TAG_FOLLOWUPASK, 0),
    P::String<&WORKFLOW::process>(TAG_PROCESS).Child("process"),
    P::String<&WORKFLOW::text201>(TAG_TEXT201),
    P::String<&WORKFLOW::text202>(TAG_TEXT202),
    P::U4<&WORKFLOW::usesignature>(TAG_USESIGNATURE, 0).Child("usesignature"),
    P::U4<&WORKFLOW::mustsign>(TAG_MUSTSIGN, 0),
    P::String<&WORKFLOW::signatureproc>(TAG_SIGNATUREPROC).Child("signatureproc"),
    P::U4<&WORKFLOW::useencryption>(TAG_USEENCRYPTION, 0).Child("useencryption"),
    P::String<&WORKFLOW::encryptionproc>(TAG_ENCRYPTIONPROC).Child("encryptionproc"),
    P::Block<&WORKFLOW::encryptioncert>(TAG_ENCRYPTIONCERT),  // reading frees the old block
    P::Strings<&WORKFLOW::customfield>(TAG_CUSTOMFIELD1),
};
// A lookup answers the first property of a tag, so a second member sharing it would read the first
// one's value.
static_assert(TagsAreUnique(kProperties));

// The export's order: the encryption before the signature.
constexpr std::uint16_t kXmlOrder[] = {
    TAG_USEEMAIL,     TAG_EMAILADDR,    TAG_EMAILRCVR,     TAG_EMAILHEAD,     TAG_EMAILTEXT,
    TAG_TREEPLACE,    TAG_USETRANSPONDER, TAG_PTRANSPONDER, TAG_STRANSPONDER, TAG_PROCESS,
    TAG_USEENCRYPTION, TAG_USESIGNATURE, TAG_SIGNATUREPROC, TAG_ENCRYPTIONPROC,
};

}  // namespace

// The result is 1 even when the buffer was too small; a failed write shows in the codec's WriteOk.
int WORKFLOW::Serialize(RecordCodec& codec) {
  SerializeProperties<WORKFLOW>(kProperties, *this, codec);
  return 1;
}

// Passes kXmlOrder, which leaves out the entries without a Child name, such as mustsign,
// encryptioncert and customfield.
int WORKFLOW::XmlExchange(int mode, XmlSink& sink) {
  XmlExchangeProperties<WORKFLOW>(kProperties, *this, mode, sink, kXmlOrder);
  return 1;
}
