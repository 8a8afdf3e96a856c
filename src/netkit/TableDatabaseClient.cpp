/*
 * Encodes and decodes the cells and tables of the kit's table database and builds the three
 * requests a client sends. Each request method fills a fresh stream through its static Write
 * counterpart and calls Send only when that succeeded, so a half-written request is dropped with
 * its stream. The readers decode into locals and touch the caller's cell or rows only once
 * everything has decoded. The peer pointer set by Attach is the one piece of state, and it is not
 * owned.
 */
#include "netkit/TableDatabaseClient.h"

#include "netkit/StringCompressor.h"

namespace NetKit {

void WriteCell(BitStream& stream, const TableCell& cell) {
  StringCompressor::EncodeString(cell.column, StringCompressor::kMaxTableName, stream);
  stream.Write(uint8_t(cell.type));
  switch (cell.type) {
    case TableCell::kNumber:
      stream.Write(cell.number);
      break;
    case TableCell::kText:
      StringCompressor::EncodeString(cell.text, kMaxCellText, stream);
      break;
    case TableCell::kBinary:
      stream.Write(uint32_t(cell.text.size()));
      stream.WriteBytes(cell.text.data(), cell.text.size());
      break;
  }
}

bool ReadCell(BitStream& stream, TableCell& cell) {
  const uint32_t start = stream.GetReadOffset();
  TableCell read;
  uint8_t type = 0;
  // The type byte is checked before it is cast to the enum: a 3 ends the read here and the cursor
  // goes back to the cell's start.
  bool ok = StringCompressor::DecodeString(read.column, StringCompressor::kMaxTableName, stream) &&
            stream.Read(type) && type <= TableCell::kBinary;
  if (ok) {
    read.type = TableCell::Type(type);
    if (read.type == TableCell::kNumber) {
      ok = stream.Read(read.number);
    } else if (read.type == TableCell::kText) {
      ok = StringCompressor::DecodeString(read.text, kMaxCellText, stream);
    } else {
      uint32_t length = 0;
      // The limit and the bits left are both tested before the resize. A length of 4096 passes
      // only with 32768 bits unread.
      ok = stream.Read(length) && length <= kMaxCellBinary &&
           uint64_t(length) * 8 <= stream.GetNumberOfUnreadBits();
      if (ok) {
        read.text.resize(length);
        ok = stream.ReadBytes(read.text.data(), length);
      }
    }
  }
  if (!ok) {
    stream.SetReadOffset(start);
    return false;
  }
  cell = std::move(read);
  return true;
}

bool WriteTable(BitStream& stream, const std::vector<TableRow>& rows) {
  if (rows.size() > 0xFFFF) return false;
  stream.Write(uint16_t(rows.size()));
  for (const TableRow& row : rows) {
    // The count and the earlier rows are already in the stream when this fails, so after false the
    // caller has to discard the stream.
    if (row.size() > 0xFF) return false;
    stream.Write(uint8_t(row.size()));
    for (const TableCell& cell : row) WriteCell(stream, cell);
  }
  return true;
}

bool ReadTable(BitStream& stream, std::vector<TableRow>& rows) {
  const uint32_t start = stream.GetReadOffset();
  uint16_t count = 0;
  std::vector<TableRow> read;
  bool ok = stream.Read(count);
  for (uint32_t r = 0; ok && r < count; ++r) {
    uint8_t cells = 0;
    ok = stream.Read(cells);
    TableRow row;
    for (uint32_t c = 0; ok && c < cells; ++c) {
      TableCell cell;
      ok = ReadCell(stream, cell);
      if (ok) row.push_back(std::move(cell));
    }
    if (ok) read.push_back(std::move(row));
  }
  if (!ok) {
    // ReadCell has only moved the cursor back to the start of the failed cell; this takes it back
    // to the row count.
    stream.SetReadOffset(start);
    return false;
  }
  rows = std::move(read);
  return true;
}

bool TableDatabaseClient::WriteRowUpdate(BitStream& out, const std::string& table, int32_t rowID,
                                         const TableRow& cells) {
  // Tested before the first write because the count goes out as one byte, in which 256 would
  // become 0.
  if (cells.size() > 0xFF) return false;
  out.Write(uint8_t(kIdTableRowUpdate));
  for (uint8_t v : kVersion) out.Write(v);
  if (!StringCompressor::EncodeString(table, StringCompressor::kMaxTableName, out)) return false;
  out.Write0();           // no update password
  out.Write(uint8_t(1));  // update mode
  // A negative id is sent as a clear bit alone; row 0 and up as a set bit and the id.
  out.WriteBit(rowID >= 0);
  if (rowID >= 0) out.Write(rowID);
  out.Write(uint8_t(cells.size()));
  for (const TableCell& cell : cells) WriteCell(out, cell);
  return true;
}

bool TableDatabaseClient::WriteQuery(BitStream& out, const std::string& table) {
  out.Write(uint8_t(kIdTableQuery));
  for (uint8_t v : kVersion) out.Write(v);
  if (!StringCompressor::EncodeString(table, StringCompressor::kMaxTableName, out)) return false;
  out.Write0();           // no password
  out.Write(uint8_t(0));  // columns
  out.Write(uint8_t(0));  // filters
  out.Write(uint8_t(0));  // row ids
  return true;
}

// Unlike the other two requests this one carries no version bytes, and the row id is written
// without a flag, even when negative.
bool TableDatabaseClient::WriteRowRemoval(BitStream& out, const std::string& table, int32_t rowID) {
  out.Write(uint8_t(kIdTableRowRemoval));
  if (!StringCompressor::EncodeString(table, StringCompressor::kMaxTableName, out)) return false;
  out.Write0();  // no password
  out.Write(rowID);
  return true;
}

bool TableDatabaseClient::Send(const BitStream& message, const SystemAddress& server) {
  // Ordered delivery keeps a removal from overtaking an earlier update to the same server.
  return m_Peer != nullptr &&
         m_Peer->Send(message, kHighPriority, kReliableOrdered, 0, server, false);
}

bool TableDatabaseClient::UpdateRow(const std::string& table, int32_t rowID, const TableRow& cells,
                                    const SystemAddress& server) {
  BitStream out;
  return WriteRowUpdate(out, table, rowID, cells) && Send(out, server);
}

bool TableDatabaseClient::QueryTable(const std::string& table, const SystemAddress& server) {
  BitStream out;
  return WriteQuery(out, table) && Send(out, server);
}

bool TableDatabaseClient::RemoveRow(const std::string& table, int32_t rowID,
                                    const SystemAddress& server) {
  BitStream out;
  return WriteRowRemoval(out, table, rowID) && Send(out, server);
}

}  // namespace NetKit
