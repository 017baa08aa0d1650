#include "script/script_text.h"

#include "platform/mem.h"
#include "platform/stream_file.h"
#include "script/settings.h"

void take_script_comment(const uint8_t* tail, uint32_t count) {
  mem_free(sfx_settings.script_text);
  sfx_settings.script_text = nullptr;
  sfx_settings.script_length = 0;
  if (count <= EndRecordSize) return;
  // A record counts only when all of its 22 bytes and at least one comment byte lie in the block.
  for (uint32_t i = count - EndRecordSize - 1;; --i) {
    const uint8_t* record = tail + i;
    if (signature_at(record, EndRecordSignature)) {
      uint32_t comment_length = read_u16le(record + EndCommentLength);
      if (comment_length > 0) {
        uint32_t available = count - i - EndRecordSize;
        uint32_t length = comment_length < available ? comment_length : available;
        char* text = static_cast<char*>(mem_alloc(length + 1));
        if (text) {
          mem_copy(text, record + EndRecordSize, length);
          text[length] = 0;
          sfx_settings.script_text = text;
          sfx_settings.script_length = length;
        }
        return;
      }
    }
    if (i == 0) return;
  }
}

void read_script_text(const char* path) {
  take_script_comment(nullptr, 0);
  StreamFile* file = stream_open_ansi(path, "rb");
  if (!file) return;
  uint8_t* tail = static_cast<uint8_t*>(mem_alloc(ScriptTailSize));
  if (!tail) {
    stream_close(file);
    return;
  }
  uint32_t count = 0;
  if (stream_seek(file, 0, SeekOrigin::End) == FileResult::Done) {
    uint32_t size = stream_tell(file);
    // Positioned from the end so that modules past 2 GiB still fit the signed 32-bit offset.
    bool positioned = size == 0xFFFFFFFFu ? false
                      : size > ScriptTailSize
                          ? stream_seek(file, -static_cast<int32_t>(ScriptTailSize), SeekOrigin::End) == FileResult::Done
                          : stream_seek(file, 0, SeekOrigin::Begin) == FileResult::Done;
    if (positioned) count = stream_read(tail, 1, ScriptTailSize, file);
  }
  stream_close(file);
  take_script_comment(tail, count);
  mem_free(tail);
}
