// GDI+ picture conversions through the flat API, and the text conversions they need.
#include "effects/gdiplus_conversions.h"

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr UINT kCodePage936 = 936;

Text WideToCp936(const wchar_t* wide, int count) {
  if (count <= 0) return Text();
  const int size = WideCharToMultiByte(kCodePage936, 0, wide, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return Text();
  Text text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(kCodePage936, 0, wide, count, &text[0], size, nullptr, nullptr);
  // A terminator among the characters ends the text there.
  text.resize(std::strlen(text.c_str()));
  return text;
}

Bytes CopyOf(const BYTE* data, std::uint64_t count) {
  if (!data || count == 0) return Bytes();
  return Bytes(data, data + count);
}

}  // namespace

GpBitmap* LoadArgbBitmap(const Bytes& picture) {
  // A block of size 0 cannot be locked: empty bytes end at the lock below.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, picture.size());
  if (!memory) return nullptr;
  void* address = GlobalLock(memory);
  if (!address) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(address, picture.data(), picture.size());
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(memory, FALSE, &stream) != S_OK || !stream) {
    GlobalFree(memory);
    return nullptr;
  }
  GpImage* source = nullptr;
  GdipLoadImageFromStream(stream, &source);
  GpBitmap* bitmap = nullptr;
  if (source) {
    bitmap = ArgbCopyOfImage(source);
    // The source reads the stream, which reads the block: release in that order.
    GdipDisposeImage(source);
  }
  stream->Release();
  GlobalFree(memory);
  return bitmap;
}

GpBitmap* ArgbCopyOfImage(GpImage* image) {
  UINT width = 0, height = 0;
  if (GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok) return nullptr;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB,
                                nullptr, &bitmap) != Ok || !bitmap) {
    return nullptr;
  }
  // A copy that GDI+ could not draw would pass for a transparent picture.
  GpGraphics* graphics = nullptr;
  GpStatus status = GdipGetImageGraphicsContext(bitmap, &graphics);
  if (status == Ok && graphics) {
    status = GdipDrawImageRectI(graphics, image, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    GdipDeleteGraphics(graphics);
  }
  if (status != Ok || !graphics) {
    GdipDisposeImage(bitmap);
    return nullptr;
  }
  return bitmap;
}

std::uint32_t QueryImageWidth(GpImage* image) {
  UINT width = 0;
  GdipGetImageWidth(image, &width);
  return width;
}

std::uint32_t QueryImageHeight(GpImage* image) {
  UINT height = 0;
  GdipGetImageHeight(image, &height);
  return height;
}

GpStatus LockBitmapBits(GpBitmap* bitmap, const Rect& rectangle, UINT lock_mode,
                        PixelFormat format, BitmapData& data) {
  return GdipBitmapLockBits(bitmap, &rectangle, lock_mode, format, &data);
}

GpStatus UnlockBitmapBits(GpBitmap* bitmap, BitmapData& data) {
  return GdipBitmapUnlockBits(bitmap, &data);
}

Bytes SaveImageToBytes(GpImage* image, const Optional<Text>& format) {
  const Text format_text = format ? *format : GetImageFormatText(image);
  // No encoder for the format gives the all-zero CLSID, under which GDI+ writes nothing.
  const CLSID encoder = ParseGuidText(FindEncoderClsidText(format_text));
  MemoryStream target = CreateStreamFromBytes();
  const Bytes bytes = SaveImageToMemoryStream(image, encoder, target);
  ReleaseStreamMemory(target.Memory, target.Stream);
  return bytes;
}

Bytes SaveImageToMemoryStream(GpImage* image, const CLSID& encoder, const MemoryStream& target) {
  if (!target.Stream || !target.Memory) return Bytes();
  // What an encoder wrote before it failed is no picture.
  if (GdipSaveImageToStream(image, target.Stream, &encoder, nullptr) != Ok) return Bytes();
  // The stream grows the block through the same handle, so the handle still holds
  // everything written.
  return GlobalMemoryToBytes(target.Memory);
}

bool DisposeImageIfAny(GpImage* image) {
  if (!image) return false;
  GdipDisposeImage(image);
  return true;
}

Text GetImageFormatText(GpImage* image) {
  GUID format = {};
  GdipGetImageRawFormat(image, &format);
  return GuidToText(format);
}

Text FindEncoderClsidText(const Text& format) {
  std::vector<EncoderInfo> encoders;
  ListImageEncoders(encoders);
  for (const EncoderInfo& encoder : encoders) {
    if (encoder.FormatId == format) return encoder.Clsid;
  }
  return Text();
}

std::size_t ListImageEncoders(std::vector<EncoderInfo>& encoders) {
  UINT count = 0, size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != Ok) return 0;
  encoders.assign(count, EncoderInfo());
  if (count == 0 || size < count * sizeof(ImageCodecInfo)) return encoders.size();
  // The strings and signatures that the records point to lie in the same buffer,
  // behind the records, so it lives until the last record has been read.
  std::vector<ImageCodecInfo> buffer((size + sizeof(ImageCodecInfo) - 1) / sizeof(ImageCodecInfo));
  std::memset(buffer.data(), 0, buffer.size() * sizeof(ImageCodecInfo));
  GdipGetImageEncoders(count, size, buffer.data());
  for (UINT i = 0; i < count; ++i) {
    const ImageCodecInfo& codec = buffer[i];
    EncoderInfo& record = encoders[i];
    record.Clsid = GuidToText(codec.Clsid);
    record.FormatId = GuidToText(codec.FormatID);
    record.CodecName = WideStringToCp936Text(codec.CodecName);
    record.DllName = WideStringToCp936Text(codec.DllName);
    record.FormatDescription = WideStringToCp936Text(codec.FormatDescription);
    record.FilenameExtension = WideStringToCp936Text(codec.FilenameExtension);
    record.MimeType = WideStringToCp936Text(codec.MimeType);
    record.Flags = static_cast<std::int32_t>(codec.Flags);
    record.Version = static_cast<std::int32_t>(codec.Version);
    record.SigCount = static_cast<std::int32_t>(codec.SigCount);
    record.SigSize = static_cast<std::int32_t>(codec.SigSize);
    const std::uint64_t signature_bytes = std::uint64_t{codec.SigCount} * codec.SigSize;
    record.SigPattern = CopyOf(codec.SigPattern, signature_bytes);
    record.SigMask = CopyOf(codec.SigMask, signature_bytes);
  }
  return encoders.size();
}

Text GuidToText(const GUID& guid) {
  wchar_t wide[39] = {};
  StringFromGUID2(guid, wide, 39);
  return WideStringToCp936Text(wide);
}

GUID ParseGuidText(const Text& text) {
  GUID guid = {};
  if (text.empty()) return guid;
  const Bytes wide = Cp936ToWideBytes(text);
  std::wstring string(wide.size() / 2, L'\0');
  std::memcpy(&string[0], wide.data(), string.size() * 2);
  if (CLSIDFromString(string.c_str(), &guid) != NOERROR) guid = GUID{};
  return guid;
}

Text WideBytesToCp936Text(const Bytes& wide) {
  const std::size_t count = wide.size() / 2;
  if (count == 0) return Text();
  std::wstring characters(count, L'\0');
  std::memcpy(&characters[0], wide.data(), count * 2);
  return WideToCp936(characters.data(), static_cast<int>(count));
}

Text WideStringToCp936Text(const wchar_t* wide) {
  if (!wide) return Text();
  return WideToCp936(wide, lstrlenW(wide));
}

Bytes Cp936ToWideBytes(const Text& text) {
  if (text.empty()) return Bytes(2, 0);
  const int count = MultiByteToWideChar(kCodePage936, 0, text.c_str(), -1, nullptr, 0);
  if (count <= 0) return Bytes(2, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(kCodePage936, 0, text.c_str(), -1, &wide[0], count);
  Bytes bytes(static_cast<std::size_t>(count) * 2);
  std::memcpy(bytes.data(), wide.data(), bytes.size());
  return bytes;
}

MemoryStream CreateStreamFromBytes(const Optional<Bytes>& bytes) {
  const std::size_t size = bytes ? bytes->size() : 0;
  MemoryStream result;
  result.Memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!result.Memory) return result;
  if (CreateStreamOnHGlobal(result.Memory, FALSE, &result.Stream) != S_OK) result.Stream = nullptr;
  if (size > 0) {
    if (void* address = GlobalLock(result.Memory)) {
      std::memcpy(address, bytes->data(), size);
      GlobalUnlock(result.Memory);
    }
  }
  return result;
}

Bytes GlobalMemoryToBytes(HGLOBAL memory) {
  if (!memory) return Bytes();
  const void* address = GlobalLock(memory);
  if (!address) return Bytes();
  const auto* first = static_cast<const std::uint8_t*>(address);
  Bytes bytes(first, first + GlobalSize(memory));
  GlobalUnlock(memory);
  return bytes;
}

void ReleaseStreamMemory(HGLOBAL memory, IStream* stream) {
  if (stream) stream->Release();
  if (memory) GlobalFree(memory);
}
