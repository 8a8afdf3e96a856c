"""The pull-tab sample: the local services server with its news feed, and the bundle whose C#
behaviour (Sample.PullTabOpener) opens the pull tab, made from the level text and the game's theme.

Used by the player run test (tests/player/player_services_pulltab.py) and by `make run-services`
(scripts/run-services).
"""
import io
import json
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

# The test integration's values, the same on the server and in the bundle.
SETTINGS = {"app_id": "1234567890", "secret_key": "abcdefghijklmnopqrstuvwxyz0123",
            "salt_1": "Qwertyuiopa", "salt_2": "Ab3!cd", "salt_3": "Zx9Cv8B",
            "salt_4": "Mn7Bv6Cx5Za4Sd3F"}
BANNERS = ("one", "two", "three")
# The theme the game ships (tools/contentgen/theme.py), named as the bundle names it.
THEME = "korva"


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
    if len(ports) < 2:
        server.kill()
        server.wait()
        raise RuntimeError("the services server did not start")
    return server, cert, int(ports[0]), int(ports[1])


def page(data):
    body = json.dumps({"meta": {"type": "uidesc", "timestamp": 5}, "data": data})
    return {"headers": {"Content-Type": "application/json"}, "body": body}


FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def picture(size, top, bottom, mark, headline):
    """A served picture of SIZE pixels: a gradient from TOP to BOTTOM, a ring of MARK colour at
    the right and the HEADLINE at the left, so a picture drawn out of place or scaled wrongly
    shows."""
    w, h = size
    image = Image.new("RGB", size)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    r = h * 0.32
    cx = w - h * 0.9 if w > 2 * h else w / 2
    draw.ellipse([cx - r, h / 2 - r, cx + r, h / 2 + r], outline=mark, width=max(2, h // 12))
    if headline:
        font = ImageFont.truetype(FONT, max(10, h // 3))
        draw.text((h * 0.3 + 2, h / 2 + 2), headline, font=font, fill=(0, 0, 0), anchor="lm")
        draw.text((h * 0.3, h / 2), headline, font=font, fill=(255, 255, 255), anchor="lm")
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


# The banners' pictures at two pixels a point of their 320 x 60 cells, with their headlines.
BANNER_PICTURES = {"one": ((200, 60, 40), (90, 20, 20), (255, 210, 80), "Storm Front"),
                   "two": ((40, 150, 90), (10, 60, 40), (230, 255, 230), "Squad Cup"),
                   "three": ((50, 80, 200), (20, 20, 90), (255, 120, 200), "New Maps")}


def write_scenarios(folder, host):
    """The news feed's three banner rows, each with a picture of its own and a link to the detail
    page (its navigation bar with title and back button, a picture, a text and two rows with
    icons); returns the pictures by path and the detail page's address."""
    base = "https://%s/lite/" % host
    detail = base + "detail.cuid"
    images = {"/lite/images/banner_%s.png" % name: picture((640, 120), *look)
              for name, look in BANNER_PICTURES.items()}
    images["/lite/images/storm.png"] = picture((640, 240), (70, 80, 110), (20, 24, 40),
                                               (255, 210, 80), "")
    images["/lite/images/icon_squad.png"] = picture((88, 88), (40, 150, 90), (10, 60, 40),
                                                    (230, 255, 230), "")
    images["/lite/images/icon_maps.png"] = picture((88, 88), (50, 80, 200), (20, 20, 90),
                                                   (255, 120, 200), "")
    banners = [{"type": "banner", "height": 60, "delay": 0.5, "text": name, "href": detail,
                "image": base + "images/banner_%s.png" % name}
               for name in BANNERS]
    scenarios = {
        "/lite/newsfeed.cuid": page({"title": "News", "uitype": "plaintable",
                                     "groups": [{"items": banners}]}),
        "/lite/detail.cuid": page({"title": "Storm Front", "uitype": "plaintable", "groups": [
            {"items": [
                {"type": "back_bar", "backtext": "Back", "title": "Storm Front"},
                {"type": "picture_row", "picture": base + "images/storm.png"},
                {"type": "text_row", "text": "A storm front rolls over the northern ridge. "
                 "Hold the pass until it clears and the squad earns double medals."},
                {"type": "page_row", "title": "Squad Cup", "icon": base + "images/icon_squad.png",
                 "body": "Four squads, one winner."},
                {"type": "page_row", "title": "New Maps", "icon": base + "images/icon_maps.png",
                 "body": "Two desert maps this week."}]}]})}
    for path, data in images.items():
        scenarios[path] = {"headers": {"Content-Type": "image/png"}, "body_hex": data.hex()}
    with open(os.path.join(folder, "scenarios.json"), "w") as f:
        json.dump(scenarios, f)
    return images, detail


def make_bundle(mkdata, level, theme_file, bundle):
    """Writes the level's data with korva-mkdata and puts the theme archive beside it, as a
    shipped game has it."""
    made = subprocess.run([mkdata, level, os.path.join(bundle, "Data")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if made.returncode != 0:
        raise RuntimeError("korva-mkdata failed:\n" + made.stdout.decode(errors="replace"))
    shutil.copyfile(theme_file, os.path.join(bundle, THEME + ".lantreltheme"))


def write_settings(bundle, host, telemetry_host, cert):
    """The bundle's player-services settings pointing at HOST (and TELEMETRY_HOST)."""
    with open(os.path.join(bundle, "PlayerServices.txt"), "w") as f:
        f.write("app_id %s\ntheme %s\nsecret_key %s\n" %
                (SETTINGS["app_id"], THEME, SETTINGS["secret_key"]))
        for name in ("salt_1", "salt_2", "salt_3", "salt_4"):
            f.write("%s %s\n" % (name, SETTINGS[name]))
        f.write("service_host %s\ntelemetry_host %s\n"
                "page_base_url https://%s/lite/\ndevice_registration_url https://%s/lantrel/\n"
                "ca_file %s\n" % (host, telemetry_host, host, host, cert))
