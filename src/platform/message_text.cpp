#include "platform/message_text.h"

#include "platform/mem.h"
#include "platform/sys.h"

void (*message_translate)(char* text, uint32_t capacity);

static char message_buffers[MessageBufferCount][MessageBufferSize];
static uint32_t next_buffer;

const char* message_text(uint32_t id) {
  char* buffer = message_buffers[next_buffer];
  next_buffer = (next_buffer + 1) % MessageBufferCount;
  mem_set(buffer, 0, MessageBufferSize);
  sys_load_string(id, buffer, MessageBufferSize);
  if (message_translate) message_translate(buffer, MessageBufferSize);
  return buffer;
}
