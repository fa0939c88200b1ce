/*
 * Serialises common events into a CommonEvent.dat body or a headerless .common file.
 * WriteCommonEvent writes one record: a fixed part through the memo, then up to four nested
 * sections, with marker bytes that tell how many follow. Writer_CommonEventDat::Build and
 * BuildCommonFile both loop over their events through it and differ only in what surrounds the
 * records. The event command list goes through WriteEventCommandList.
 */
#include "writers/common_event_writer.h"

#include "writers/data_file_writer.h"
#include "writers/event_writer.h"

void WriteCommonEvent(Game_DataWriter& out, const Game_CommonEvent& e, int sections) {
  // The same byte closes the record when no section follows.
  out.WriteByte(0x8E);  // record marker: any non-zero value
  out.WriteInt32(e.id);
  out.WriteByte(e.trigger);
  out.WriteInt32(e.conditionVariable);
  out.WriteInt32(e.conditionValue);
  out.WriteBytes(e.argCounts);
  out.WriteString(e.name);
  WriteEventCommandList(out, e.commands);
  out.WriteInt32(static_cast<int32_t>(e.options.size()));
  out.WriteBytes(e.options);
  // The memo is written only when there is at least one option byte.
  if (!e.options.empty()) out.WriteString(e.memo);
  // Closing bytes by section count: 0 ends with 0x8E. 1 is 0x8F, A, 0x8F. 2 is 0x90, A, 0x90, B,
  // 0x90. 3 is 0x90, A, 0x90, B, 0x91, C, 0x91. 4 ends with 0x92, D, 0x92.
  if (sections <= 0) {
    out.WriteByte(0x8E);
    return;
  }
  out.WriteByte(sections == 1 ? 0x8F : 0x90);
  out.WriteInt32(static_cast<int32_t>(e.argNames.size()));
  for (const auto& s : e.argNames) out.WriteString(s);
  out.WriteInt32(static_cast<int32_t>(e.argSettings.size()));
  out.WriteBytes(e.argSettings);
  out.WriteInt32(static_cast<int32_t>(e.selectionTexts.size()));
  for (const auto& list : e.selectionTexts) {
    out.WriteInt32(static_cast<int32_t>(list.size()));
    for (const auto& s : list) out.WriteString(s);
  }
  out.WriteInt32(static_cast<int32_t>(e.selectionValues.size()));
  for (const auto& list : e.selectionValues) {
    out.WriteInt32(static_cast<int32_t>(list.size()));
    for (int32_t v : list) out.WriteInt32(v);
  }
  out.WriteInt32(static_cast<int32_t>(e.initialValues.size()));
  for (int32_t v : e.initialValues) out.WriteInt32(v);
  if (sections == 1) {
    out.WriteByte(0x8F);
    return;
  }
  out.WriteByte(0x90);
  out.WriteInt32(e.extraNumber);
  // Exactly kSelfVariableCount names are written. Missing ones are written as empty strings and
  // any beyond the count are dropped.
  for (size_t i = 0; i < Game_CommonEvent::kSelfVariableCount; ++i) {
    out.WriteString(i < e.selfVariableNames.size() ? e.selfVariableNames[i] : std::string());
  }
  if (sections == 2) {
    out.WriteByte(0x90);
    return;
  }
  out.WriteByte(0x91);
  out.WriteString(e.extraText1);
  if (sections == 3) {
    out.WriteByte(0x91);
    return;
  }
  out.WriteByte(0x92);
  out.WriteString(e.extraText2);
  out.WriteInt32(e.returnSlot);
  out.WriteByte(0x92);
}

// The body is the version byte, the event count, the records and the trailer byte, wrapped in a
// 10-byte data header with type letter 'C'.
std::vector<uint8_t> Writer_CommonEventDat::Build() const {
  Game_DataWriter body;
  body.WriteByte(version);
  body.WriteInt32(static_cast<int32_t>(events.size()));
  for (const auto& e : events) WriteCommonEvent(body, e, sections);
  body.WriteByte(trailer);
  Writer_DataHeader header;
  header.layout = DataHeaderLayout::kData10;
  header.typeLetter = 'C';
  header.utf8 = utf8;
  header.scrambled = scrambled;
  header.seeds = seeds;
  return WrapDataFile(body.bytes, header);
}

// No header, version or trailer is written. The magic int32 alone tells a reader which text
// encoding the strings use.
std::vector<uint8_t> BuildCommonFile(const std::vector<Game_CommonEvent>& events, bool utf8,
                                     int sections) {
  Game_DataWriter out;
  out.WriteInt32(utf8 ? kCommonFileMagicUtf8 : kCommonFileMagicCodePage);
  out.WriteInt32(static_cast<int32_t>(events.size()));
  for (const auto& e : events) WriteCommonEvent(out, e, sections);
  return out.bytes;
}
