// Decoding the signature card's certificate (X.509 in DER): version, number,
// validity, the holder's names and the public key. Each step looks inside the
// value found by the step before; a step that finds nothing leaves its field
// (and the fields that depend on it) empty.
#include <cstring>

#include "transmit/icc.h"

namespace {

// FindTlv compares the whole identifier byte, so the constructed types carry their 0x20 bit here:
// SEQUENCE is 0x10 + 0x20 = 0x30, and context tag 0 is 0x80 + 0x20 = 0xA0.
constexpr std::uint8_t DER_INTEGER = 0x02;
constexpr std::uint8_t DER_BIT_STRING = 0x03;
constexpr std::uint8_t DER_OID = 0x06;
constexpr std::uint8_t DER_PRINTABLE_STRING = 0x13;
constexpr std::uint8_t DER_T61_STRING = 0x14;
constexpr std::uint8_t DER_UTC_TIME = 0x17;
constexpr std::uint8_t DER_GENERALIZED_TIME = 0x18;
constexpr std::uint8_t DER_SEQUENCE = 0x30;
constexpr std::uint8_t DER_SET = 0x31;
constexpr std::uint8_t DER_CONTEXT_0 = 0xA0;
// Upper limit on the subject's sets looked at; the loop ends earlier at the first index without a
// set.
constexpr int SUBJECT_SETS = 20;

// The last byte of the attribute types id-at-... (2.5.4.n).
constexpr std::uint8_t AT_COMMON_NAME = 3;
constexpr std::uint8_t AT_SURNAME = 4;
constexpr std::uint8_t AT_LOCALITY = 7;
constexpr std::uint8_t AT_STREET = 9;
constexpr std::uint8_t AT_POSTAL_CODE = 17;
constexpr std::uint8_t AT_GIVEN_NAME = 42;

// N comes from the destination array, so the copy is cut to N - 1 bytes and terminated: 20 bytes
// into a char[8] leave 7 and a zero. A null value leaves the destination as it was.
template <std::size_t N>
void CopyText(char (&destination)[N], const std::uint8_t* value, std::uint32_t length) {
  if (value == nullptr) return;
  const std::size_t n = length < N - 1 ? length : N - 1;
  std::memcpy(destination, value, n);
  destination[n] = '\0';
}

}  // namespace

// Writes only what it finds, so BeginOperation must have emptied the fields first. The index given
// to FindTlv counts elements with the same tag on one level, from 0; elements with other tags are
// stepped over whole.
void HbzIccC::DecodeCertificate(const std::uint8_t* der, std::uint32_t length, bool telesec) {
  std::uint32_t cLength = 0, tLength = 0, n = 0;
  const std::uint8_t* c = FindTlv(der, DER_SEQUENCE, &cLength, 0, length);
  const std::uint8_t* t = FindTlv(c, DER_SEQUENCE, &tLength, 0, cLength);
  // Telesec data has one more SEQUENCE around the certificate's fields. tLength serves as input
  // and output in one call: the old value is passed as the limit before the new one is stored.
  if (telesec) t = FindTlv(t, DER_SEQUENCE, &tLength, 0, tLength);
  if (t == nullptr) return;

  std::uint32_t versionLength = 0;
  const std::uint8_t* explicitVersion = FindTlv(t, DER_CONTEXT_0, &n, 0, tLength);
  const std::uint8_t* version = FindTlv(explicitVersion, DER_INTEGER, &versionLength, 0, n);
  // X.509 counts versions from 0, so a stored 2 gives version 3. Without the context element
  // certVersion_ keeps its earlier value.
  if (version != nullptr && versionLength >= 1) certVersion_ = version[0] + 1u;

  std::uint32_t numberLength = 0;
  // The version's INTEGER lies inside the context element, which is skipped as a whole, so index 0
  // on this level is the certificate number.
  const std::uint8_t* number = FindTlv(t, DER_INTEGER, &numberLength, 0, tLength);
  if (number != nullptr) certNumber_ = BigEndianToInt(number, numberLength);

  std::uint32_t validityLength = 0, timeLength = 0;
  // The SEQUENCEs on this level are, in order, signature algorithm 0, issuer 1, validity 2,
  // subject 3 and key information 4.
  const std::uint8_t* validity = FindTlv(t, DER_SEQUENCE, &validityLength, 2, tLength);
  const std::uint8_t timeTag = telesec ? DER_GENERALIZED_TIME : DER_UTC_TIME;
  const std::uint8_t* from = FindTlv(validity, timeTag, &timeLength, 0, validityLength);
  CopyText(validFrom_, from, timeLength);
  // If this search fails, timeLength still holds the first time's length, but CopyText returns on
  // the null pointer before using it.
  const std::uint8_t* to = FindTlv(validity, timeTag, &timeLength, 1, validityLength);
  CopyText(validTo_, to, timeLength);

  std::uint32_t subjectLength = 0;
  const std::uint8_t* subject = FindTlv(t, DER_SEQUENCE, &subjectLength, 3, tLength);
  if (telesec) {
    std::uint32_t setLength = 0, sequenceLength = 0, nameLength = 0;
    // For Telesec only the common name is taken: second set, second sequence in it, first T61
    // string. The other name fields stay empty.
    const std::uint8_t* set = FindTlv(subject, DER_SET, &setLength, 1, subjectLength);
    const std::uint8_t* sequence = FindTlv(set, DER_SEQUENCE, &sequenceLength, 1, setLength);
    const std::uint8_t* name = FindTlv(sequence, DER_T61_STRING, &nameLength, 0, sequenceLength);
    CopyText(commonName_, name, nameLength);
  } else {
    for (int i = 0; i < SUBJECT_SETS; ++i) {
      std::uint32_t setLength = 0, sequenceLength = 0, nameLength = 0, oidLength = 0;
      const std::uint8_t* set = FindTlv(subject, DER_SET, &setLength, i, subjectLength);
      if (set == nullptr) break;
      const std::uint8_t* sequence = FindTlv(set, DER_SEQUENCE, &sequenceLength, 0, setLength);
      const std::uint8_t* name =
          FindTlv(sequence, DER_PRINTABLE_STRING, &nameLength, 0, sequenceLength);
      if (name == nullptr) name = FindTlv(sequence, DER_T61_STRING, &nameLength, 0, sequenceLength);
      const std::uint8_t* oid = FindTlv(sequence, DER_OID, &oidLength, 0, sequenceLength);
      // The type 2.5.4.n is encoded as 55 04 n, so three bytes are needed before oid[2] can be
      // read; 55 04 2A gives 42, the given name. An attribute without a usable name or type is
      // skipped and the walk goes on.
      if (name == nullptr || oid == nullptr || oidLength < 3) continue;
      switch (oid[2]) {
        case AT_COMMON_NAME: CopyText(commonName_, name, nameLength); break;
        case AT_SURNAME: CopyText(surname_, name, nameLength); break;
        case AT_LOCALITY: CopyText(locality_, name, nameLength); break;
        case AT_STREET: CopyText(street_, name, nameLength); break;
        case AT_POSTAL_CODE: CopyText(postalCode_, name, nameLength); break;
        case AT_GIVEN_NAME: CopyText(givenName_, name, nameLength); break;
        default: break;
      }
    }
  }

  std::uint32_t keyInfoLength = 0, bitsLength = 0, keyLength = 0, m = 0, e = 0;
  const std::uint8_t* keyInfo = FindTlv(t, DER_SEQUENCE, &keyInfoLength, 4, tLength);
  const std::uint8_t* bits = FindTlv(keyInfo, DER_BIT_STRING, &bitsLength, 0, keyInfoLength);
  // At least one byte must be there, or bitsLength - 1 below would wrap to a huge limit.
  if (bits == nullptr || bitsLength < 1) return;
  // The bit string's first byte counts its unused bits.
  const std::uint8_t* key = FindTlv(bits + 1, DER_SEQUENCE, &keyLength, 0, bitsLength - 1);
  const std::uint8_t* modulus = FindTlv(key, DER_INTEGER, &m, 0, keyLength);
  // The INTEGER's bytes are copied as they stand, including the leading zero DER puts before a
  // first byte of 0x80 or more. A value too long for the field is left out, and its length stays
  // unset.
  if (modulus != nullptr && m <= ICC_MODULUS_MAX) {
    std::memcpy(modulus_, modulus, m);
    modulusLength_ = m;
  }
  const std::uint8_t* exponent = FindTlv(key, DER_INTEGER, &e, 1, keyLength);
  if (exponent != nullptr && e <= ICC_EXPONENT_MAX) {
    std::memcpy(exponent_, exponent, e);
    exponentLength_ = e;
  }
}
