#pragma once
// The default kind (ANYOBJECT): an object of a kind number without a class of
// its own. It keeps the record it was read from and writes it back unchanged
// (flags 1, body scrambled), so that forms made for other kinds survive a load
// and a save.
#include "records/record_blob.h"
#include "kernel/form_object.h"

class AnyObjectC : public FormObjectC {
 public:
  AnyObjectC();
  ~AnyObjectC() override;

  // CM_GETDATA: a new MemBlock with a copy of the data property (tag 6), or 0.
  // CM_SETDATA: p1 a MemBlock that replaces the data property and is freed:
  //   1; 0 (record unchanged) when p1 is no memory block or storing fails.
  // CM_CANFOCUS 0, CM_GETFLAGS, CM_SETFLAGS (answers 0), CM_GETKIND; others RC_DONE.
  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  // Writing to a stream (WriteToStream): the kept record to it (flags 1,
  // body scrambled): 1, or 0 when a write failed. Measuring, and writing into
  // a buffer: the kept properties whole, unchanged, as the body of the record
  // being measured or written (copies, or OBJF_RAW cleared). Reading: copies
  // the record being read (an empty record of its kind when there is none); 1.
  Word Serialize(RecordCodec& codec) override;
  // No name, flags OBJF_RAW, page 0; the kept record replaced by the one
  // given (an empty record of its kind when there is none). May be called
  // again on a live object: the old kept record is freed.
  void Init(Word id, const InputRecord& record) override;

  // The kept record.
  const RecordBlob& Record() const { return record_; }

 private:
  // Held in the object itself: a form of many unknown records allocates
  // nothing per object beyond the object and the record's body.
  RecordBlob record_;
};
