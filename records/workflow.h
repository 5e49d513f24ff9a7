#pragma once
// The workflow record (id 7000): e-mail recipient and texts, receiving
// servers and process name for direct sending, signature and encryption
// settings with the receiver's certificate, a follow-up web address and
// twenty free fields for the container. The kernel holds one as a member.
#include <cstdint>

#include "records/form_record.h"
#include "records/record_handles.h"

inline constexpr int WORKFLOW_CUSTOM_FIELDS = 20;

class WORKFLOW : public FormRecordC {
 public:
  // Everything 0, empty or none (mustsign 0 too).
  WORKFLOW();
  ~WORKFLOW() override;  // frees encryptioncert
  WORKFLOW(const WORKFLOW&) = delete;
  WORKFLOW& operator=(const WORKFLOW&) = delete;

  // Every number 0 and every text empty except mustsign, which keeps its
  // value; the certificate block is freed.
  void SetDefaults();

  // The properties in file order (the record's property table): 1, 6, 2, 3, 4, 5, 300, 100, 101, 102, 105,
  // 106, 200, 201, 202, 400, 402, 401, 500, 501, 503, 600-619. Missing tags
  // read as 0 / empty / no certificate; reading replaces (frees) the old
  // certificate block. Texts longer than their field are cut. Answers 1.
  int Serialize(RecordCodec& codec) override;

  // Mode 0: useemail, emailaddr, emailrcvr, emailhead, emailtext, treeplace,
  // usetransponder, ptransponder, stransponder, process, useencryption,
  // usesignature, signatureproc, encryptionproc as child elements. Answers 1.
  int XmlExchange(int mode, XmlSink& sink);

  std::uint32_t usesignature = 0;
  std::uint32_t mustsign = 0;
  char signatureproc[64] = {};
  std::uint32_t useencryption = 0;
  MemBlock encryptioncert = 0;  // owned; frozen container with the receiver's key
  char encryptionproc[64] = {};
  std::uint32_t useemail = 0;
  std::uint32_t flag6 = 0;
  char emailaddr[64] = {};
  char emailrcvr[64] = {};
  char emailhead[128] = {};
  char emailtext[1024] = {};
  std::uint32_t usetransponder = 0;
  char ptransponder[64] = {};
  char stransponder[64] = {};
  char process[256] = {};
  char text201[256] = {};
  char text202[64] = {};
  char treeplace[256] = {};
  char followupurl[256] = {};
  std::uint32_t followupask = 0;
  char customfield[WORKFLOW_CUSTOM_FIELDS][256] = {};  // customfield1 .. customfield20
};
