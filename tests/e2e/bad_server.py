"""A server that misbehaves, for the sync's failure journeys: `stall` accepts and never answers,
`garbage` answers every request with a 207 whose body is no XML. Prints its port, then serves until
killed."""
import socket
import sys
import threading
import time

mode = sys.argv[1]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)


def serve(connection):
    with connection:
        if mode == "stall":
            time.sleep(120)
            return
        connection.recv(65536)
        body = b"<html>this is no calendar</html>"
        connection.sendall(b"HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: %d\r\n"
                           b"Connection: close\r\n\r\n%s" % (len(body), body))


while True:
    client, _ = server.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
