#!/usr/bin/env python3
# One line to the instrument's remote port on this machine, its answer (if it gives one) printed;
# end the line in a query to know it has run. Waits up to ten seconds for the port to open. The
# bench scripts drive the program with it. Usage: scripts/scpi.py PORT LINE
import socket
import sys
import time

for _ in range(100):
    try:
        s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=30)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("the instrument does not answer on its remote port")
line = sys.argv[2]
s.sendall(line.encode() + b"\n")
data = b""
while not data.endswith(b"\n"):
    chunk = s.recv(65536)
    if not chunk:
        break
    data += chunk
print(data.decode().strip())
