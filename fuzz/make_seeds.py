#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets (corpus/<target>/ beside this script), in each target's input
format (see the comment at the top of fuzz/<target>.cpp). The replies are the shapes a device
sends; run again after changing a format, and commit what it writes."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
SIGNATURE = b"VEXLO-VL-LINK-PKT-01"
ACK, NAK = 17, 18
DEFAULT_ID, PAGE_ID = 0xFFFE, 0


def packet(code, packet_id, payload=b""):
    return SIGNATURE + bytes([code]) + struct.pack(">H", packet_id) + payload


def reply_text(header, pairs):
    return (header + "\n" + "".join(f"{k}: [{v}]\n" for k, v in pairs)).encode("latin-1")


def items(prefix_count, keys):
    pairs = [("number", len(prefix_count))]
    for n, values in enumerate(prefix_count, start=1):
        pairs += [(f"{n}.{k}", v) for k, v in zip(keys, values)]
    return pairs


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


STATUS = reply_text("status", [("network_name", "Office"), ("ap_name", "AP-1"), ("rssi", 48),
                               ("channel_id", 6), ("vendor", 5), ("network_type", 4)])
NETWORKS = reply_text("network scan", items(
    [("Office", 6, 1, 100, 48, 12), ("Lab ad hoc", 11, 18, 200, 30, 15)],
    ["network_name", "channel", "capability", "beacon_interval", "signal", "noise"]))
PEERS = reply_text("peer scan", items(
    [("VL-North", 40, 10, 1, "00:50:C2:00:00:11"), ("VL-South", 35, 12, 1, "00:50:C2:00:00:12")],
    ["peer_name", "peer_signal", "peer_noise", "vendor", "mac_address"]))
LINK_TEST = reply_text("link test", [
    ("station_name", "VL-North"), ("station_signal", 52), ("station_noise", 10), ("station_rate", 110),
    ("station_mac_address", "00:50:C2:00:00:11"), ("partner_name", "VL-South"), ("partner_signal", 47),
    ("partner_noise", 11), ("partner_rate", 55), ("partner_mac_address", "00:50:C2:00:00:12"), ("vendor", 1)])
IP = reply_text("ip settings", [("ip", "10.77.0.11"), ("mask", "255.255.255.0"), ("gate", "10.77.0.1"),
                                ("MAC", "00:50:C2:00:00:11")])
TIMER = reply_text("system timer", [("sys_time", "3 days 04:05:06")])

# query_replies: the query's letter, how the reply arrives (see fuzz/query_replies.cpp), the stray
# bytes when it has them, then the reply text. q() gives the delivery byte 0: one piece, each ping
# answered at once and alone.
def q(letter, text, delivery=0, stray=None):
    if stray is not None:
        return letter + bytes([delivery | STRAY, len(stray)]) + stray + text
    return letter + bytes([delivery]) + text

PIECES = 4        # the text in two pieces, the rest with the first ping's answer
LATE = 8          # every ping answered after the waiter gave up
NUL, CRLF = 1, 2  # after each ping's answer in its send
STRAY = 3         # stray bytes after each ping's answer in its send (q's `stray`)
def cut(sixteenths):
    return sixteenths << 4
def later(eighths):
    """With LATE and the text in one piece: that many eighths of the keep-alive's time later."""
    return eighths << 4
def twice(letter):
    """The query asked again as soon as it returned."""
    return bytes([letter[0] | 0x80])
ANSWER = packet(ACK, DEFAULT_ID)
write("query_replies", "status", q(b"S", STATUS))
write("query_replies", "system_timer", q(b"T", TIMER))
write("query_replies", "ip_settings", q(b"I", IP))
write("query_replies", "network_scan", q(b"N", NETWORKS))
write("query_replies", "peer_scan", q(b"P", PEERS))
write("query_replies", "link_test", q(b"L", LINK_TEST))
write("query_replies", "network_scan_more_items_than_announced",
      q(b"N", NETWORKS.replace(b"number: [2]", b"number: [1]")))
GENERAL = reply_text("general information", [("number", "3.16"), ("date", "Mar 14 2003"), ("time", "12:00:00"),
                                             ("pri_var", 1), ("pri_major", 0), ("pri_minor", 7),
                                             ("nic_var", 1), ("nic_major", 4), ("nic_minor", 2),
                                             ("sta_var", 1), ("sta_major", 5), ("sta_minor", 6)])
RADIO = reply_text("radio card", [("network_name", "Office"), ("vl_name", "VL-North"), ("partner_vl_name", "VL-South"),
                                  ("network_type", 4), ("channel_id", 13), ("power_management", 0), ("wep_status", 0),
                                  ("wep_index", 0), ("wep_key_size", 128), ("country_code", 0), ("int_antenna", 1),
                                  ("which_mac", 0), ("channel_list", 8191)])
write("query_replies", "general_information", q(b"G", GENERAL))
write("query_replies", "general_information_without_card_versions", q(b"G", GENERAL.split(b"pri_var")[0]))
write("query_replies", "boot_status", q(b"B", reply_text("boot protection", [("boot_stat", 1)])))
write("query_replies", "active_parameter_set", q(b"W", reply_text("active parameter set", [("which_par", "real")])))
write("query_replies", "active_parameter_set_without_its_key", q(b"W", b"active parameter set\n"))
write("query_replies", "radio_card", q(b"C", RADIO))
write("query_replies", "radio_card_cut_inside_a_value", q(b"C", RADIO[:-6]))
write("query_replies", "status_without_final_line_feed", q(b"S", STATUS[:-1]))
write("query_replies", "status_with_crlf_line_ends", q(b"S", STATUS.replace(b"\n", b"\r\n")))
write("query_replies", "status_with_a_nul_after_its_text", q(b"S", STATUS + b"\x00"))
write("query_replies", "radio_card_with_a_trailer_line", q(b"C", RADIO + b"OK\n"))
write("query_replies", "general_information_with_an_unfinished_last_line", q(b"G", GENERAL + b"more: [1"))
write("query_replies", "status_without_a_counted_key", q(b"S", STATUS.replace(b"ap_name: [AP-1]\n", b"")))
# The ping's answer followed by bytes of its send; a text in pieces, the rest coming while its end
# is asked; answers that come only after the waiter gave up; a value holding a whole answer.
STATUS_NO_VENDOR = STATUS.replace(b"vendor: [5]\n", b"")
write("query_replies", "status_without_vendor_answer_then_nul", q(b"S", STATUS_NO_VENDOR, NUL))
write("query_replies", "status_without_vendor_answer_then_crlf", q(b"S", STATUS_NO_VENDOR, CRLF))
write("query_replies", "status_rest_while_its_end_is_asked", q(b"S", STATUS_NO_VENDOR, PIECES | cut(5)))
write("query_replies", "status_cut_inside_a_value_rest_while_asked", q(b"S", STATUS_NO_VENDOR, PIECES | cut(3) | NUL))
write("query_replies", "status_answered_late_holding_its_counted_keys", q(b"S", STATUS_NO_VENDOR, LATE))
write("query_replies", "active_parameter_set_answered_late_without_its_key", q(b"W", b"active parameter set\n", LATE))
write("query_replies", "general_information_unfinished_line_answered_late", q(b"G", GENERAL + b"more: [1", LATE | NUL))
PEERS_LOOK_ALIKE = PEERS.replace(b"1.peer_name: [VL-North]", b"1.peer_name: [VL" + ANSWER + b"North]")
# Stray bytes after each answer: letters and bytes no text holds, also where the answer begins
# inside a value (its end is shown by a second ping's answer) and where it comes late.
GENERAL_UNFINISHED = GENERAL + b"more: [1"
write("query_replies", "status_without_vendor_answer_then_stray_bytes", q(b"S", STATUS_NO_VENDOR, stray=b"\xff\xfeOK\r\n"))
write("query_replies", "general_information_unfinished_line_answer_then_stray_bytes",
      q(b"G", GENERAL_UNFINISHED, stray=b"\xffok"))
write("query_replies", "general_information_unfinished_line_answered_late_then_stray_bytes",
      q(b"G", GENERAL_UNFINISHED, LATE, stray=b"x\xff"))
# The query asked again while the unit owes the answer to its end ping: answered on time, late
# within the keep-alive's time, or owed past it (the second request judges the link lost).
write("query_replies", "status_asked_twice", q(twice(b"S"), STATUS_NO_VENDOR))
write("query_replies", "status_asked_again_while_its_end_ping_is_answered_late", q(twice(b"S"), STATUS_NO_VENDOR, LATE))
write("query_replies", "status_asked_again_while_its_end_ping_is_answered_after_a_while",
      q(twice(b"S"), STATUS_NO_VENDOR, LATE | later(7)))
write("query_replies", "status_asked_again_while_its_end_ping_is_owed_past_the_keep_alive",
      q(twice(b"S"), STATUS_NO_VENDOR, LATE | later(8)))
write("query_replies", "peer_scan_with_an_answer_inside_a_name", q(b"P", PEERS_LOOK_ALIKE))
cut_after_look_alike = PEERS_LOOK_ALIKE.index(ANSWER) + len(ANSWER)
write("query_replies", "peer_scan_cut_after_an_answer_inside_a_name",
      q(b"P", PEERS_LOOK_ALIKE, PIECES | cut(cut_after_look_alike * 16 // len(PEERS_LOOK_ALIKE))))

# discovery_reply: datagrams one after the other.
def discovery(name, ip_hex, mac, password=0, extra=()):
    pairs = [("network_name", "Office"), ("vl_name", name), ("network_type", 4), ("ip", ip_hex),
             ("MAC", mac), ("direction", "local"), ("password_status", password), *extra,
             ("firmware_version", "2.14"), ("serial_number", "VX-0001"), ("which_par", "real")]
    return packet(ACK, DEFAULT_ID, reply_text("vexlo device", pairs))

NORTH = discovery("VL-North", "0A4D000B", "00:50:C2:00:00:11")
SOUTH = discovery("VL-South", "0A4D000C", "00:50:C2:00:00:12", password=1)
EAST = discovery("VL-East", "0A4D000D", "00:50:C2:00:00:13", extra=[("zn_logged_in", 1)])
write("discovery_reply", "one_device", NORTH)
write("discovery_reply", "three_devices", NORTH + SOUTH + EAST)
write("discovery_reply", "same_device_twice", NORTH + NORTH)
write("discovery_reply", "missing_key", NORTH.replace(b"direction: [local]\n", b""))

# reply_stream: a script of steps.
def send(slot, command, id_operand):
    return b"s" + bytes([slot, command, id_operand])

def deliver(data):
    out = b""
    while data:
        out += b"d" + bytes([min(len(data), 255)]) + data[:255]
        data = data[255:]
    return out

PAGE = bytes(range(256))
write("reply_stream", "page_read", send(0, 33, 0) + deliver(packet(ACK, PAGE_ID, PAGE)))
write("reply_stream", "page_read_with_signature_inside",
      send(0, 33, 0) + deliver(packet(ACK, PAGE_ID, SIGNATURE + PAGE[20:])) + b"w\x00")
write("reply_stream", "page_read_refused", send(0, 33, 0) + deliver(packet(NAK, PAGE_ID)))
write("reply_stream", "ping_then_status",
      send(0, 19, 1) + deliver(packet(ACK, DEFAULT_ID)) + send(1, 85, 1) + deliver(packet(ACK, DEFAULT_ID, STATUS[:100]))
      + deliver(STATUS[100:]) + b"q")
write("reply_stream", "text_reply_cut_by_close",
      send(0, 82, 1) + deliver(packet(ACK, DEFAULT_ID, IP)) + b"c" + b"o" + send(1, 19, 1))
write("reply_stream", "stale_bytes_then_abandoned",
      send(0, 33, 0) + deliver(b"garbage" + packet(ACK, PAGE_ID, PAGE[:100])) + b"a" + b"x\x00"
      + send(1, 33, 0) + deliver(packet(ACK, PAGE_ID, PAGE)))
write("reply_stream", "exchange_ends_while_outstanding",
      send(0, 85, 1) + b"x\x00" + deliver(packet(ACK, DEFAULT_ID, STATUS)) + b"q")
# Even text commands carry the rule "a" and "b"; odd ones are raw.
write("reply_stream", "whole_text_without_final_line_feed",
      send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\nb: [2]")) + b"q")
write("reply_stream", "text_lacking_a_key_proven_then_again",
      b"p" + send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\n")) + b"q" + b"q" + b"w\x00"
      + send(1, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\n")) + b"q" + b"q")
write("reply_stream", "bare_header_proven_at_the_wait",
      b"p" + send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID)) + b"w\x00")
write("reply_stream", "text_with_a_nul_after_it_proven",
      b"p" + send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\nb: [2]\n\x00")) + b"q" + b"q")
# The rest of the text and the ping's answer after it, as the unit sends them: all of it is the reply.
write("reply_stream", "rest_before_the_proofs_answer",
      send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\nb: [")) + b"q"
      + deliver(b"2]\ntrailer\n" + packet(ACK, DEFAULT_ID)) + b"q")
write("reply_stream", "raw_text_cut_inside_a_line_at_the_wait",
      send(0, 85, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1")) + b"w\x00")
# The end of a text as the unit shows it: an answer with bytes after it in its send; bytes inside a
# value that look like an answer, then the real ones; an answer that comes after the waiter gave
# up, and the next request after it.
ANSWER = packet(ACK, DEFAULT_ID)
write("reply_stream", "proofs_answer_with_bytes_after_it",
      send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\n")) + b"q" + deliver(ANSWER + b"\x00\r\n") + b"q")
write("reply_stream", "answer_look_alike_inside_a_value",
      send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1" + ANSWER)) + b"q" + deliver(b"]\nc: [3]\n") + b"q"
      + deliver(ANSWER + ANSWER) + b"q")
write("reply_stream", "unfinished_line_then_two_answers",
      b"p" + send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\nmore: [1")) + b"q" + b"q" + b"q")
write("reply_stream", "answer_after_the_waiter_gave_up",
      send(0, 84, 1) + deliver(packet(ACK, DEFAULT_ID, b"t\na: [1]\n")) + b"q" + b"w\x00" + deliver(ANSWER)
      + send(1, 19, 1) + deliver(ANSWER) + b"q")

# image_file: 'R' and the file, or a length and a fill pattern.
def sized(length, pattern=b""):
    return b"L" + struct.pack(">I", length)[1:] + pattern

MAIN = 128 * 256
write("image_file", "raw_short_file", b"R" + b"\x00" * 64)
write("image_file", "main_one_byte", sized(MAIN + 1, b"\x12\x34"))
write("image_file", "main_partial_page", sized(MAIN + 3 * 256 + 17, b"VEXLO"))
write("image_file", "main_full", sized(MAIN + 1024 * 256, b"\xa5"))
write("image_file", "main_one_byte_too_long", sized(MAIN + 1024 * 256 + 1, b"\x5a"))
write("image_file", "no_main", sized(MAIN))

# request_framer: the arrival pattern, then the client's stream.
REQUESTS = (packet(19, DEFAULT_ID) + packet(85, DEFAULT_ID) + packet(32, DEFAULT_ID, b"\x01\x00\x80\x00")
            + packet(34, PAGE_ID, PAGE) + packet(97, DEFAULT_ID, b"test_partner_name: [VL-South]")
            + packet(95, DEFAULT_ID, b"\x35"))
write("request_framer", "one_piece", b"\x3f" + REQUESTS)
write("request_framer", "small_pieces_quiet_often", b"\x47" + REQUESTS)
write("request_framer", "page_with_signature_inside", b"\x20" + packet(34, PAGE_ID, SIGNATURE + PAGE[20:]) + packet(19, DEFAULT_ID))
write("request_framer", "wrong_length_then_garbage",
      b"\xc9" + packet(32, DEFAULT_ID, b"\x01\x00") + b"junk" + packet(19, DEFAULT_ID) + SIGNATURE[:10])
