#include "driver/access_code.h"

#include "driver/exchange.h"
#include "driver/messages.h"
#include "settings.h"

namespace keyvane {
namespace {

constexpr int kProbeBlock = 2;
constexpr int kScratchBlock = 3;
constexpr int kCodeBlock = 7;

// The card-data reply has one more byte behind block 7.
constexpr size_t kTrailerAt = 30;
constexpr uint8_t kMaxTrailer = 3;

// Where a block starts in the card-data reply.
constexpr size_t PositionOf(int block) { return static_cast<size_t>(4 * block - 2); }

// Bytes that the reply lacks read as 0: a short reply may be how the encoder denies a read.
Block Shown(const SPCarderFrame& reply, int block) {
  const size_t at = PositionOf(block);
  return {reply.At(at), reply.At(at + 1), reply.At(at + 2), reply.At(at + 3)};
}

bool IsLong(const SPCarderFrame& reply) { return reply.Size() > FrameChunk::kCapacity; }

bool ReadWithCode(EncoderLink& link, int block, const Block& code) {
  return link.Run({kOpening, BlockRead(block, code), kOpening, kCardData});
}

// Here a short reply proves nothing, so it must hold the whole block and then its checksum.
bool WriteScratchAndConfirm(EncoderLink& link, const Block& code, const Block& data) {
  return link.Run({kOpening, BlockWrite(kScratchBlock, code, data), kOpening, kCardData}) &&
         link.reply.Size() > PositionOf(kScratchBlock + 1) &&
         Shown(link.reply, kScratchBlock) == data;
}

Block Inverse(Block block) {
  for (uint8_t& byte : block) byte = ByteOf(~byte);
  return block;
}

}  // namespace

bool FormatCardUnderCode(const char* portName, uint32_t accessCode) {
  const Block code = BlockOf(accessCode);
  EncoderLink link(portName);
  if (!link.port.Open() || !ReadWithCode(link, kCodeBlock, code)) return false;
  if (!IsLong(link.reply) || Shown(link.reply, kCodeBlock) != code) return false;

  return link.Run({kOpening, kPrepareThreeBlocks, BlockWrite(1, code, {1, 0, 0, 0}),
                   BlockWrite(2, code, kZeros), BlockWrite(3, code, kZeros)}) &&
         WriteScratchAndConfirm(link, code, BlockOf(kTestPattern)) &&
         WriteScratchAndConfirm(link, code, kZeros);
}

bool ResetCardUnderCode(const char* portName, uint32_t accessCode) {
  EncoderLink link(portName);
  const auto showsItsCode = [&](const Block& code) {
    return ReadWithCode(link, kProbeBlock, code) && Shown(link.reply, kProbeBlock) == code;
  };
  return link.port.Open() &&
         link.Run({kOpening, BlockWrite(0, BlockOf(accessCode), kZeros), kOpening,
                   kPrepareSevenBlocks, BlockRead(1, kZeros), BlockRead(2, kZeros),
                   BlockRead(3, kZeros), BlockRead(4, kZeros), BlockRead(5, kZeros),
                   BlockRead(6, kZeros), BlockRead(7, kZeros)}) &&
         showsItsCode(BlockOf(kCardCode)) && showsItsCode(kZeros);
}

bool TestCardUnderCode(const char* portName, uint32_t accessCode) {
  const Block code = BlockOf(accessCode);
  EncoderLink link(portName);
  if (!link.port.Open() || !link.Run({kOpening, kCardData})) return false;
  if (!IsLong(link.reply) || link.reply.At(kTrailerAt) > kMaxTrailer) return false;

  // The block must stay as it is without the access code, and change with it.
  const Block found = Shown(link.reply, kScratchBlock);
  const Block inverse = Inverse(found);
  return ReadWithCode(link, kScratchBlock, inverse) &&
         Shown(link.reply, kScratchBlock) != inverse &&
         WriteScratchAndConfirm(link, code, inverse) && WriteScratchAndConfirm(link, code, found);
}

}  // namespace keyvane
