// The kit's table-database client: row updates, queries and row removals sent to a table
// server (a master server), and the cells and tables they carry. The cell and table forms are
// the kit's own (docs/network-kit.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netkit/BitStream.h"
#include "netkit/Peer.h"

namespace NetKit {

enum TableMessage : uint8_t {
  kIdTableQuery = 75,
  kIdTableRowUpdate = 76,
  kIdTableRowRemoval = 77,
  kIdTableQueryReply = 78,
  kIdTableUnknown = 79,
  kIdTableIncorrectPassword = 80,
};

struct TableCell {
  enum Type : uint8_t { kNumber = 0, kText = 1, kBinary = 2 };
  std::string column;
  Type type = kNumber;
  int32_t number = 0;
  std::string text;  // text or binary bytes; empty: no value

  bool operator==(const TableCell&) const = default;
};

typedef std::vector<TableCell> TableRow;

// Limits both ends apply: a text value of at most 4096 bytes, a binary value of at most 4096,
// at most 255 cells in a row and 65535 rows in a table.
constexpr uint32_t kMaxCellText = 4096;
constexpr uint32_t kMaxCellBinary = 4096;

void WriteCell(BitStream& stream, const TableCell& cell);
// False (the stream's read cursor unmoved, the cell untouched) for a truncated or unknown cell.
bool ReadCell(BitStream& stream, TableCell& cell);
// A table: the row count (16 bits), then each row's cell count (8 bits) and cells.
bool WriteTable(BitStream& stream, const std::vector<TableRow>& rows);
// False (rows untouched) when the table does not decode; nothing is sized by a count before
// the cells that back it are read.
bool ReadTable(BitStream& stream, std::vector<TableRow>& rows);

class TableDatabaseClient {
 public:
  static constexpr uint8_t kVersion[3] = {2, 0, 0};

  void Attach(Peer* peer) { m_Peer = peer; }
  void Detach() { m_Peer = nullptr; }
  Peer* GetPeer() const { return m_Peer; }

  // 76: the version bytes, the table name (at most 32), no password, mode 1, the row id when
  // given (rowID >= 0), the cells. False when detached, the name is too long or the send fails.
  bool UpdateRow(const std::string& table, int32_t rowID, const TableRow& cells,
                 const SystemAddress& server);
  // 75: the version bytes, the table name, no password, no columns, filters or row ids.
  bool QueryTable(const std::string& table, const SystemAddress& server);
  // 77: the table name, no password, the row id.
  bool RemoveRow(const std::string& table, int32_t rowID, const SystemAddress& server);

  static bool WriteRowUpdate(BitStream& out, const std::string& table, int32_t rowID,
                             const TableRow& cells);
  static bool WriteQuery(BitStream& out, const std::string& table);
  static bool WriteRowRemoval(BitStream& out, const std::string& table, int32_t rowID);

 private:
  bool Send(const BitStream& message, const SystemAddress& server);
  Peer* m_Peer = nullptr;
};

}  // namespace NetKit
