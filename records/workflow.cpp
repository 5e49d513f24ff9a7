#include "records/workflow.h"

#include "records/record_io.h"

WORKFLOW::WORKFLOW() {
  mustsign = 0;
  SetDefaults();
}

WORKFLOW::~WORKFLOW() { MemBlockFreeAndClear(encryptioncert); }

void WORKFLOW::SetDefaults() {
  usesignature = 0;
  signatureproc[0] = '\0';
  useencryption = 0;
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

int WORKFLOW::Serialize(int mode) {
  SerializeU4(mode, 1, &useemail, 0);
  SerializeU4(mode, 6, &flag6, 0);
  SerializeString(mode, 2, emailaddr, "");
  SerializeString(mode, 3, emailrcvr, "");
  SerializeString(mode, 4, emailhead, "");
  SerializeString(mode, 5, emailtext, "");
  SerializeString(mode, 300, treeplace, "");
  SerializeU4(mode, 100, &usetransponder, 0);
  SerializeString(mode, 101, ptransponder, "");
  SerializeString(mode, 102, stransponder, "");
  SerializeString(mode, 105, followupurl, "");
  SerializeU4(mode, 106, &followupask, 0);
  SerializeString(mode, 200, process, "");
  SerializeString(mode, 201, text201, "");
  SerializeString(mode, 202, text202, "");
  SerializeU4(mode, 400, &usesignature, 0);
  SerializeU4(mode, 402, &mustsign, 0);
  SerializeString(mode, 401, signatureproc, "");
  SerializeU4(mode, 500, &useencryption, 0);
  SerializeString(mode, 501, encryptionproc, "");
  SerializeBlock(mode, 503, &encryptioncert);
  for (int i = 0; i < WORKFLOW_CUSTOM_FIELDS; ++i) {
    SerializeString(mode, static_cast<std::uint16_t>(600 + i), customfield[i], "");
  }
  return 1;
}

int WORKFLOW::XmlExchange(int mode, XmlChildSink& sink) {
  sink.ChildU4("useemail", mode, useemail);
  sink.ChildString("emailaddr", mode, emailaddr);
  sink.ChildString("emailrcvr", mode, emailrcvr);
  sink.ChildString("emailhead", mode, emailhead);
  sink.ChildString("emailtext", mode, emailtext);
  sink.ChildString("treeplace", mode, treeplace);
  sink.ChildU4("usetransponder", mode, usetransponder);
  sink.ChildString("ptransponder", mode, ptransponder);
  sink.ChildString("stransponder", mode, stransponder);
  sink.ChildString("process", mode, process);
  sink.ChildU4("useencryption", mode, useencryption);
  sink.ChildU4("usesignature", mode, usesignature);
  sink.ChildString("signatureproc", mode, signatureproc);
  sink.ChildString("encryptionproc", mode, encryptionproc);
  return 1;
}
