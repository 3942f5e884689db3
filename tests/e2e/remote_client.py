#!/usr/bin/env python3
"""Drives a running QM-7104 over SCPI as a lab script would: PyVISA (pyvisa-py) over a raw
TCP socket, plus a few plain sockets that misbehave. Prints what it saw; exits non-zero with the
reason when the instrument answered wrongly.

Usage: remote_client.py PORT VERSION
"""
import math
import socket
import sys
import time

import pyvisa

PORT = int(sys.argv[1])
VERSION = sys.argv[2]
RATE = 44100


def check(ok, what):
    if not ok:
        print("FAILED: " + what, flush=True)
        sys.exit(1)
    print("ok: " + what, flush=True)


def raw_query(sock, line):
    """Sends one line and reads one response line (text)."""
    sock.sendall(line.encode() + b"\n")
    data = b""
    while not data.endswith(b"\n"):
        chunk = sock.recv(65536)
        if not chunk:
            raise RuntimeError("connection closed")
        data += chunk
    return data[:-1].decode()


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise RuntimeError("connection closed")
        data += chunk
    return data


rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % PORT)
inst.read_termination = "\n"
inst.write_termination = "\n"
inst.timeout = 10000

idn = inst.query("*IDN?")
print("*IDN? ->", idn)
check(idn == "QM7104,QM-7104,0," + VERSION, "*IDN? names the program and its version")

# No sweep yet: the network analyzer's data is an empty block, #10. PyVISA before 1.12 refuses
# any block of no bytes (it takes a length of 0 for one it cannot tell), #10 and the indefinite
# #0 alike; #0 would also swallow every response after it on the line, so #10 it is.
check(inst.query(":BODE:STAT?") == "IDLE", "no sweep yet: IDLE")
empty_block = socket.create_connection(("127.0.0.1", PORT))
empty_block.settimeout(10)
empty_block.sendall(b":BODE:DATA?\n")
check(read_exact(empty_block, 4) == b"#10\n", "an empty result is the empty block #10")
check(raw_query(empty_block, ":BODE:DATA?;:BODE:STAT?") == "#10;IDLE",
      "a response after the empty block is read as its own")
empty_block.close()
try:
    empty = inst.query_binary_values(":BODE:DATA?", datatype="B", container=bytes)
    check(empty == b"", "PyVISA reads the empty block as no values")
except ValueError as e:
    old_pyvisa = tuple(int(x) for x in pyvisa.__version__.split(".")[:2]) < (1, 12)
    check(old_pyvisa and "could not be determined" in str(e),
          "PyVISA %s cannot read an empty block at all: %s" % (pyvisa.__version__, e))

# A client that connects and says nothing holds nobody up.
silent = socket.create_connection(("127.0.0.1", PORT))

catalog = inst.query(":INP:CAT?")
names = [n.strip('"') for n in catalog.split('","')]
print(":INP:CAT? ->", catalog)
check("QM-7104 test signal" in names, "the test signal is in the input list")
inst.write(':INPut:DEVice "QM-7104 test signal"')
check(inst.query(":INP:DEV?") == '"QM-7104 test signal"', ":INP:DEV? reads the choice back")

inst.write(":RUN")
check(inst.query("*OPC?") == "1", "*OPC? answers 1 once the first buffer is in")
check(inst.query(":ACQ:STAT?") == "RUN", ":ACQ:STAT? is RUN")

freq = float(inst.query(":MEAS:FREQ? CHAN1"))
print(":MEAS:FREQ? CHAN1 ->", freq)
check(abs(freq - 1000.0) <= 1.0, "the left channel measures 1000 Hz within 0.1 %")
freq2 = float(inst.query(":MEASure:FREQuency? CHANnel2"))
print(":MEASure:FREQuency? CHANnel2 ->", freq2)
check(abs(freq2 - 250.0) <= 0.25, "the right channel (the square) measures 250 Hz")
duty = float(inst.query(":MEAS:DUTY? CHAN2"))
check(abs(duty - 50.0) < 1.0, "the square's duty cycle is 50 %% (%g)" % duty)
check(inst.query(":MEAS:UNIT?") == "FS", "amplitudes in FS without a reference")
vpp = float(inst.query(":MEAS:VPP? CHAN1"))
check(abs(vpp - 2 * 3277 / 32768) < 0.01, "the sine is a fifth of full scale peak to peak (%g)" % vpp)

# The spectrum analyzer, its window closed: the left sine's peak and its noise (uniform, +-64,
# 36.3 dB below the sine over 20 Hz - 20 kHz), the right square's odd harmonics (THD 42.9 %).
inst.write(":SPEC:SIZE 16384;WIND BLAC;AVER 8")
check(inst.query(":SPEC:SIZE?;WIND?;AVER?") == "16384;BLAC;8", "the spectrum's settings read back")
deadline = time.monotonic() + 10
peak = float(inst.query(":SPEC:PEAK:FREQ? CHAN1"))
while peak > 1e37 and time.monotonic() < deadline:  # until a frame's worth has come in
    time.sleep(0.1)
    peak = float(inst.query(":SPEC:PEAK:FREQ? CHAN1"))
print(":SPEC:PEAK:FREQ? CHAN1 ->", peak)
check(abs(peak - 1000.0) < 0.05, "the spectrum's peak is the 1 kHz sine")
snr = float(inst.query(":SPEC:SNR? CHAN1"))
print(":SPEC:SNR? CHAN1 ->", snr)
check(abs(snr - 36.3) < 0.5, "the sine's SNR is that of its noise (%g dB)" % snr)
thd = float(inst.query(":SPEC:THD? CHAN2"))
print(":SPEC:THD? CHAN2 ->", thd)
# A square's odd harmonics fall as 1/n; THD counts them up to 20 kHz, the 40th at most.
f2 = float(inst.query(":SPEC:PEAK:FREQ? CHAN2"))
odd = [n for n in range(3, 41, 2) if n * f2 <= 20000]
square = 100 * sum(1.0 / n ** 2 for n in odd) ** 0.5
check(abs(thd - square) < 1.0, "the square's THD is that of its odd harmonics (%g %%, %g %%)" % (thd, square))
check(inst.query(":SYST:ERR?") == '0,"No error"', "the spectrum's queries queue no error")

# One buffer, then stop: the block and its text form are the same held buffer.
inst.write(":SINGle")
check(inst.query("*OPC?") == "1", "*OPC? waits for the single capture")
check(inst.query(":ACQ:STAT?") == "STOP", "a single capture stops")
points = int(inst.query(":WAV:POIN?"))
xinc = float(inst.query(":WAV:XINC?"))
check(abs(xinc - 1.0 / RATE) < 1e-15, ":WAV:XINC? is 1/44100 s")

raw = socket.create_connection(("127.0.0.1", PORT))
raw.settimeout(10)
raw.sendall(b":WAV:SOUR CHAN1;FORM WORD;DATA?\n")
check(read_exact(raw, 1) == b"#", "the block starts with #")
digits = int(read_exact(raw, 1))
length = int(read_exact(raw, digits))
body = read_exact(raw, length)
check(read_exact(raw, 1) == b"\n", "the block ends with the newline")
check(length == 2 * points, "the block holds %d bytes for %d frames" % (length, points))
left = [int.from_bytes(body[i:i + 2], "little", signed=True) for i in range(0, length, 2)]

inst.write(":WAV:SOUR CHAN2;FORM WORD")
right = inst.query_binary_values(":WAV:DATA?", datatype="h", is_big_endian=False,
                                 expect_termination=True)
check(len(right) == points, "PyVISA reads the right channel's block, %d samples" % len(right))
inst.write(":WAV:SOUR CHAN1;FORM ASC")
ascii_left = [int(v) for v in inst.query(":WAV:DATA?").split(",")]
check(ascii_left == left, "the ASCii form holds the same samples as the block")

# The test signal: a 1 kHz sine of 3277 plus noise of at most 64 on the left.
w = 2 * math.pi * 1000.0 / RATE
n = len(left)
a = 2.0 / n * sum(v * math.sin(w * i) for i, v in enumerate(left))
b = 2.0 / n * sum(v * math.cos(w * i) for i, v in enumerate(left))
amplitude = math.hypot(a, b)
worst = max(abs(v - (a * math.sin(w * i) + b * math.cos(w * i))) for i, v in enumerate(left))
print("left: %d samples, amplitude %.1f, largest difference from the sine %.1f" %
      (n, amplitude, worst))
check(abs(amplitude - 3277) < 15, "the left block is the test signal's sine")
check(worst < 64 + 15, "every left sample is the sine plus the noise")
# A 250 Hz square of 1638 plus the same noise on the right.
check(all(abs(abs(v) - 1638) <= 65 for v in right), "every right sample is the square's +-1638")

# Errors: an unknown command, then the error queue.
inst.write(":BOGus:COMMand 1")
err = inst.query(":SYST:ERR?")
print(":SYST:ERR? ->", err)
check(err.startswith("-113,"), "an unknown command queues -113")
check(inst.query(":SYST:ERR?") == '0,"No error"', "the queue is then empty")

# Bad input on other connections: a line over 64 KiB, binary garbage, an unfinished block.
bad = socket.create_connection(("127.0.0.1", PORT))
bad.settimeout(10)
bad.sendall(b"A" * 70000 + b"\n" + bytes(range(256)) + b"\n")
check(raw_query(bad, ":SYST:ERR?").startswith("-223,"), "a line over 64 KiB gives -223")
bad.sendall(b':INP:DEV #9000001000abc')
garbage_client = socket.create_connection(("127.0.0.1", PORT))
garbage_client.sendall(bytes(range(1, 256)) * 100)
check(inst.query("*IDN?") == idn, "other clients' bad input leaves this one answered")
check(raw_query(raw, ":SYST:ERR?") == '0,"No error"', "each client has its own error queue")

# A client that asks and never reads does not hold the instrument up.
hog = socket.create_connection(("127.0.0.1", PORT))
hog.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
hog.sendall(b":WAV:FORM ASC;:WAV:DATA?\n" * 400)  # about 10 MB it will not read
start = time.monotonic()
for _ in range(5):
    check(inst.query(":ACQ:STAT?") == "STOP", "answered while another client reads nothing")
print("5 queries beside the hog took %.3f s" % (time.monotonic() - start))

raw.sendall(b":DISP:DATA? PNG\n")
check(read_exact(raw, 1) == b"#", ":DISP:DATA? PNG is a block")
digits = int(read_exact(raw, 1))
png = read_exact(raw, int(read_exact(raw, digits)))
read_exact(raw, 1)
check(png.startswith(b"\x89PNG\r\n\x1a\n"), "the block is a PNG file (%d bytes)" % len(png))
if len(sys.argv) > 3:
    open(sys.argv[3], "wb").write(png)

# The generator plays into the built-in loopback, and the scope measures what comes back.
outputs = [n.strip('"') for n in inst.query(":OUTP:CAT?").split('","')]
check("QM-7104 loopback" in outputs, "the loopback is in the output list")
inst.write(':SOUR1:FUNC SIN;FREQ 1000;LEV -6;:OUTP:DEV "QM-7104 loopback";:OUTP ON')
check(inst.query(':OUTP?;:SOUR1:FREQ?;:SYST:ERR?') == '1;1000;0,"No error"',
      "the generator plays 1 kHz on the loopback")
inst.write(':INP:DEV "QM-7104 loopback"')
time.sleep(0.5)  # the loopback's latency and the output's lead have passed
inst.write(":SINGle")
check(inst.query("*OPC?") == "1", "one buffer from the loopback")
freq = float(inst.query(":MEAS:FREQ? CHAN1"))
vpp = float(inst.query(":MEAS:VPP? CHAN1"))
print("through the loopback: %g Hz, %g FS peak to peak" % (freq, vpp))
check(abs(freq - 1000.0) <= 1.0, "the loopback's left channel measures 1000 Hz within 0.1 %")
check(abs(vpp - 2 * 0.5012) < 0.01, "a -6 dBFS sine is half scale peak to peak")

# Each command is in force for the next: a single capture after a level change holds the new
# level, every time, and the spectrum after :RUN comes from input captured after it.
for level in (-10, -3, -10, -20, -6):
    answer = inst.query(":SOUR1:LEV %g;:SINGle;*OPC?;:MEAS:VPP? CHAN1" % level)
    vpp = float(answer.split(";")[1])
    want = 2 * 10 ** (level / 20.0)
    print(":SOUR1:LEV %g;:SINGle;*OPC?;:MEAS:VPP? CHAN1 -> %s (want %.4f)" % (level, answer, want))
    check(abs(vpp - want) < 0.01 * want + 0.002, "the single capture holds the new level")
for function in ("SQU", "SIN", "SQU", "SIN"):
    inst.write(":STOP;:SOUR1:FUNC %s" % function)
    answer = inst.query(":RUN;*OPC?;:SPEC:THDN? CHAN1")
    thdn = float(answer.split(";")[1])
    print(":SOUR1:FUNC %s;:RUN;*OPC?;:SPEC:THDN? CHAN1 -> %s" % (function, answer))
    if function == "SIN":
        check(thdn < -50, "THD+N is the sine's, not the square's before it")
    else:
        check(-15 < thdn < 0, "THD+N is the square's, not the sine's before it")
inst.write(":STOP;:SOUR1:FUNC SIN")

# The input changed while the capture runs: what is measured is the new input's signal.
inst.write(":SOUR1:FREQ 440")
inst.write(':INP:DEV "QM-7104 test signal";:RUN')
check(inst.query("*OPC?") == "1", "running on the test signal")
freq = float(inst.query(":MEAS:FREQ? CHAN1"))
check(abs(freq - 1000.0) <= 1.0, "the test signal's 1000 Hz (%g)" % freq)
inst.write(':INP:DEV "QM-7104 loopback"')
check(inst.query('*OPC?;:INP:DEV?;:ACQ:STAT?') == '1;"QM-7104 loopback";RUN',
      "the capture runs on the loopback")
freq = float(inst.query(":MEAS:FREQ? CHAN1"))
print("after switching to the loopback while running: %g Hz" % freq)
check(abs(freq - 440.0) <= 0.5, "the generator's 440 Hz comes back through the loopback")
# Without *OPC?, the figures right after a change are "not measured", never the older level's.
answer = inst.query(":MEAS:VPP? CHAN1;:SOUR1:LEV -10;:MEAS:VPP? CHAN1;:SPEC:THDN? CHAN1")
print(":MEAS:VPP? CHAN1;:SOUR1:LEV -10;:MEAS:VPP? CHAN1;:SPEC:THDN? CHAN1 ->", answer)
before, after, thdn = (float(v) for v in answer.split(";"))
check(abs(before - 2 * 10 ** (-6 / 20.0)) < 0.01 and after > 1e37 and thdn > 1e37,
      "asked after the change, the level and THD+N are not measured yet")
vpp = float(inst.query("*OPC?;:MEAS:VPP? CHAN1").split(";")[1])
check(abs(vpp - 2 * 10 ** (-10 / 20.0)) < 0.01, "then the new level (%g)" % vpp)
inst.write(":STOP")
inst.write(":OUTP OFF")
check(inst.query(":OUTP?") == "0", "the generator stops")
inst.write(':INP:DEV "QM-7104 test signal"')

inst.write(":DISP:WIND:OPEN MEAS")
check(inst.query(":SYST:ERR?") == '0,"No error"', "the measurements window opens by name")
inst.write(":RUN")
check(inst.query("*OPC?") == "1", "running again")
for s in (silent, bad, garbage_client, hog, raw):
    s.close()
inst.close()
print("done", flush=True)
