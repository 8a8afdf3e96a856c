"""The pull-tab sample: the local services server with its news feed, and the bundle whose C#
behaviour (Sample.PullTabOpener) opens the pull tab, made from the level text and the test theme.

Used by the player run test (tests/player/player_services_pulltab.py) and by `make run-services`
(scripts/run-services).
"""
import io
import json
import os
import subprocess
import sys
import zipfile

from PIL import Image

# The test integration's values, the same on the server and in the bundle.
SETTINGS = {"app_id": "1234567890", "secret_key": "abcdefghijklmnopqrstuvwxyz0123",
            "salt_1": "Qwertyuiopa", "salt_2": "Ab3!cd", "salt_3": "Zx9Cv8B",
            "salt_4": "Mn7Bv6Cx5Za4Sd3F"}
BANNERS = ("one", "two", "three")


def start_server(script, folder, lifetime):
    """Starts services_server.py on a new folder with a self-signed certificate for localhost;
    returns the process, the certificate and the service and telemetry ports."""
    os.makedirs(folder)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                    "/CN=localhost", "-days", "1", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "settings.json"), "w") as f:
        json.dump(SETTINGS, f)
    server = subprocess.Popen([sys.executable, script, folder, cert, key, str(lifetime)],
                              stdout=subprocess.PIPE)
    ports = server.stdout.readline().split()
    if len(ports) != 2:
        server.kill()
        server.wait()
        raise RuntimeError("the services server did not start")
    return server, cert, int(ports[0]), int(ports[1])


def page(data):
    body = json.dumps({"meta": {"type": "uidesc", "timestamp": 5}, "data": data})
    return {"headers": {"Content-Type": "application/json"}, "body": body}


def picture(colour):
    out = io.BytesIO()
    Image.new("RGB", (320, 60), colour).save(out, "PNG")
    return out.getvalue()


def write_scenarios(folder, host):
    """The news feed's three banner rows, each with a picture of its own and a link to a detail
    page; returns the pictures by path and the detail page's address."""
    detail = "https://%s/lite/detail.cuid" % host
    images = {"/lite/images/banner_%s.png" % text: picture(colour)
              for text, colour in zip(BANNERS, ((200, 40, 40), (40, 200, 40), (40, 40, 200)))}
    banners = [{"type": "banner", "height": 60, "delay": 0.5, "text": text, "href": detail,
                "image": "https://%s/lite/images/banner_%s.png" % (host, text)}
               for text in BANNERS]
    scenarios = {"/lite/newsfeed.cuid": page({"title": "News", "uitype": "table",
                                              "groups": [{"items": banners}]}),
                 "/lite/detail.cuid": page({"title": "Detail", "uitype": "table", "groups": [
                     {"items": [{"type": "page_row", "text": "detail"}]}]})}
    for path, data in images.items():
        scenarios[path] = {"headers": {"Content-Type": "image/png"}, "body_hex": data.hex()}
    with open(os.path.join(folder, "scenarios.json"), "w") as f:
        json.dump(scenarios, f)
    return images, detail


def make_bundle(mkdata, level, theme_file, bundle):
    """Writes the level's data with korva-mkdata and the test theme with the news feed as its
    first tab and the overlay's frame for the landscape orientation the player's integration
    locks the interface to."""
    made = subprocess.run([mkdata, level, os.path.join(bundle, "Data")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if made.returncode != 0:
        raise RuntimeError("korva-mkdata failed:\n" + made.stdout.decode(errors="replace"))
    with zipfile.ZipFile(theme_file) as source, \
            zipfile.ZipFile(os.path.join(bundle, "lantreltheme.lantreltheme"), "w") as theme:
        for entry in source.infolist():
            data = source.read(entry)
            if entry.filename.endswith(("pulltab/bottom/lantrelzorbane_landscape.ctd",
                                        "pulltab/bottom/lantrelzorbane_portrait.ctd")):
                skin = json.loads(data)
                skin["items"][0]["href"] = "newsfeed.cuid"
                data = json.dumps(skin).encode()
            if entry.filename.endswith("pulltab/bottom/overlay_position.ctd"):
                frames = json.loads(data)
                frames["iPhoneFrames"].append(
                    {"id": "landscapeleft", "x": 80, "y": 320, "w": 320, "h": 340})
                data = json.dumps(frames).encode()
            theme.writestr(entry, data)


def write_settings(bundle, host, telemetry_host, cert):
    """The bundle's player-services settings pointing at HOST (and TELEMETRY_HOST)."""
    with open(os.path.join(bundle, "PlayerServices.txt"), "w") as f:
        f.write("app_id %s\ntheme lantreltheme\nsecret_key %s\n" %
                (SETTINGS["app_id"], SETTINGS["secret_key"]))
        for name in ("salt_1", "salt_2", "salt_3", "salt_4"):
            f.write("%s %s\n" % (name, SETTINGS[name]))
        f.write("service_host %s\ntelemetry_host %s\n"
                "page_base_url https://%s/lite/\ndevice_registration_url https://%s/lantrel/\n"
                "ca_file %s\n" % (host, telemetry_host, host, host, cert))
