screen_width 1024
screen_height 768
scale 1
