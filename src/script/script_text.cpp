#include "script/script_text.h"

#include "platform/mem.h"
#include "platform/pe_image.h"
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

static bool read_from_stream(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  StreamFile* file = static_cast<StreamFile*>(context);
  return offset <= 0x7FFFFFFF &&
         stream_seek(file, static_cast<int32_t>(offset), SeekOrigin::Begin) == FileResult::Done &&
         stream_read(buffer, 1, count, file) == count;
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
    // A signed module's certificate table and what follows it are not part of what was signed: the
    // tail ends where the table starts.
    uint32_t end = size == 0xFFFFFFFFu ? size : static_cast<uint32_t>(signed_content_length(read_from_stream, file, size));
    uint32_t want = end > ScriptTailSize ? ScriptTailSize : end;
    // Positioned from the end so that modules past 2 GiB still fit the signed 32-bit offset.
    uint32_t back = size - end + want;
    bool positioned = size != 0xFFFFFFFFu && back <= 0x7FFFFFFF &&
                      stream_seek(file, -static_cast<int32_t>(back), SeekOrigin::End) == FileResult::Done;
    if (positioned) count = stream_read(tail, 1, want, file);
  }
  stream_close(file);
  take_script_comment(tail, count);
  mem_free(tail);
}
