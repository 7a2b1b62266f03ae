// Pictures between encoded bytes and GDI+ images: 32-bit ARGB copies, pixel locking,
// encoders looked up by file format, saving to bytes; GUID texts and UTF-16 to and
// from code page 936 (always 936, never the ANSI code page). No routine keeps state;
// GDI+ must have been started. Failures give 0, false or empty bytes and are not
// reported.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "platform/common/types.h"

// GDI+'s ImageFormatBMP as text, the format the blur layer saves in.
inline constexpr char kImageFormatBmpText[] = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";

// One GDI+ image encoder, taken from its ImageCodecInfo record.
struct EncoderInfo {
  Text Clsid;
  Text FormatId;
  Text CodecName;
  Text DllName;
  Text FormatDescription;
  Text FilenameExtension;
  Text MimeType;
  std::int32_t Flags = 0;
  std::int32_t Version = 0;
  std::int32_t SigCount = 0;
  std::int32_t SigSize = 0;
  Bytes SigPattern;
  Bytes SigMask;
};

// A new bitmap of the picture's size in PixelFormat32bppARGB with the picture drawn
// into it; it depends on no stream or memory block. The caller disposes it. nullptr
// when the bytes do not decode or GDI+ fails to make or draw the copy.
Gdiplus::GpBitmap* LoadArgbBitmap(const Bytes& picture);
// The second half of LoadArgbBitmap: a new PixelFormat32bppARGB bitmap of the
// image's size with the image drawn into it; nullptr when any step fails.
Gdiplus::GpBitmap* ArgbCopyOfImage(Gdiplus::GpImage* image);
// 0 for a null image or when GDI+ gives nothing.
std::uint32_t QueryImageWidth(Gdiplus::GpImage* image);
std::uint32_t QueryImageHeight(Gdiplus::GpImage* image);
// GdipBitmapLockBits / GdipBitmapUnlockBits with exactly these arguments.
Gdiplus::GpStatus LockBitmapBits(Gdiplus::GpBitmap* bitmap, const Gdiplus::Rect& rectangle,
                                 UINT lock_mode, Gdiplus::PixelFormat format,
                                 Gdiplus::BitmapData& data);
Gdiplus::GpStatus UnlockBitmapBits(Gdiplus::GpBitmap* bitmap, Gdiplus::BitmapData& data);
// The image encoded by the encoder of `format` (a GUID text, compared exactly), or of
// the image's raw format when none is given; empty bytes when no encoder has the
// format or the save fails, even part-way.
Bytes SaveImageToBytes(Gdiplus::GpImage* image, const Optional<Text>& format = {});
// True when there was an image to dispose.
bool DisposeImageIfAny(Gdiplus::GpImage* image);
// The image's raw format; the all-zero GUID text for a null image.
Text GetImageFormatText(Gdiplus::GpImage* image);
// The CLSID text of the first encoder whose format text equals `format` byte for
// byte; "" when none does.
Text FindEncoderClsidText(const Text& format);
// Replaces `encoders` by one record per GDI+ encoder, in GDI+'s order, and returns
// their number; 0, with `encoders` left as it was, when GDI+ gives no list.
std::size_t ListImageEncoders(std::vector<EncoderInfo>& encoders);

// The 38-character registry form, upper-case hexadecimal in braces.
Text GuidToText(const GUID& guid);
// CLSIDFromString of the text; all zero for an empty or malformed text.
GUID ParseGuidText(const Text& text);
// UTF-16 bytes (an odd last byte ignored) to code page 936; the text ends at the first
// zero character.
Text WideBytesToCp936Text(const Bytes& wide);
// A zero-terminated UTF-16 string to code page 936; "" for nullptr.
Text WideStringToCp936Text(const wchar_t* wide);
// The UTF-16 form of a code page 936 text, terminator included.
Bytes Cp936ToWideBytes(const Text& text);

// A stream on a movable global memory block; the stream never frees the block.
struct MemoryStream {
  IStream* Stream = nullptr;
  HGLOBAL Memory = nullptr;
};
// A stream on a new block holding a copy of the bytes (none: an empty block).
MemoryStream CreateStreamFromBytes(const Optional<Bytes>& bytes = {});
// The second half of SaveImageToBytes: the image saved by `encoder` into the
// target's stream, then everything the target's block holds; empty bytes when the
// save reports a failure.
Bytes SaveImageToMemoryStream(Gdiplus::GpImage* image, const CLSID& encoder, const MemoryStream& target);
// Everything the block holds, as large as GlobalSize reports it.
Bytes GlobalMemoryToBytes(HGLOBAL memory);
// Releases the stream, then frees the block; either may be null.
void ReleaseStreamMemory(HGLOBAL memory, IStream* stream);
