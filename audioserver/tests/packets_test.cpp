// Datagrams and frames the server builds, byte for byte from their definitions.
#include "audioserver/LinkPackets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

TEST(ServerPackets, LinkAcknowledgementCarriesTheFrameSequence) {
  // The byte before the closing 0x95 sums the bytes after 0x5A, modulo 256: 0x91 + 0x77 + 0x03 +
  // 0x61 + 0x22 = 0x18E, kept as 0x8E.
  EXPECT_EQ(orvex::MakeLinkAck(0x22), (Bytes{0x5A, 0x91, 0x00, 0x77, 0x03, 0x00, 0x61, 0x22, 0x00, 0x8E, 0x95}));
  // The sum is (0x6C + sequence) mod 256.
  EXPECT_EQ(orvex::MakeLinkAck(0x00)[9], 0x6C);
  // 0x6C + 0xA0 = 0x10C, so the carry is dropped.
  EXPECT_EQ(orvex::MakeLinkAck(0xA0)[9], 0x0C);
}

TEST(ServerPackets, SerialDataCarriesTheFrameWithTheWholeLength) {
  const Bytes z = {0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x60, 0x05, 0x6F, 0x95};
  // Bytes 6 and 7 count the 8-byte header too: 8 + 10 = 18 = 0x12.
  EXPECT_EQ(orvex::MakeSerialData(z.data(), static_cast<int>(z.size()), 1),
            (Bytes{0x21, 0x00, 0, 0, 0, 0, 0x00, 0x12, 0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x60, 0x05, 0x6F, 0x95}));

  // 317 bytes plus the header pass 255, so the length's high byte is exercised.
  Bytes dev(17 + 300, 0x11);
  dev[0] = 0x5B;
  Bytes d = orvex::MakeSerialData(dev.data(), static_cast<int>(dev.size()), 3);
  EXPECT_EQ(d[1], 0x63);  // a device register frame
  EXPECT_EQ(d[6], 0x01);  // 325 = 0x0145, big-endian
  EXPECT_EQ(d[7], 0x45);
  EXPECT_EQ(d.size(), 325u);
}

TEST(ServerPackets, ClientListHoldsOneEntryPerClient) {
  // Here the length leaves the header out; the 1 counts just the last byte, which stays 0x01
  // however many clients follow.
  EXPECT_EQ(orvex::MakeClientList({}), (Bytes{0x11, 0x01, 0, 0, 0, 0, 0x00, 0x01, 0x01}));
  Bytes list = orvex::MakeClientList({{2, "op", "10.0.0.7"}, {5, "", "1.2.3.4"}});
  // Each text is UTF-16LE behind a big-endian byte count, so "op" gives 4; an empty ID keeps its
  // zero count.
  Bytes expected = {0x11, 0x01, 0, 0, 0, 0, 0x00, 0x00, 0x01,
                    // client 2: ID "op", address "10.0.0.7"
                    0x02, 0x00, 0x04, 'o', 0, 'p', 0, 0x00, 0x10, '1', 0, '0', 0, '.', 0, '0', 0, '.', 0, '0', 0,
                    '.', 0, '7', 0,
                    // client 5: empty ID, address "1.2.3.4"
                    0x05, 0x00, 0x00, 0x00, 0x0E, '1', 0, '.', 0, '2', 0, '.', 0, '3', 0, '.', 0, '4', 0};
  // 9 + 25 + 19 = 53 bytes, less the header: 45, which fits the low byte.
  expected[7] = static_cast<BYTE>(expected.size() - 8);
  EXPECT_EQ(list, expected);
}

}  // namespace
