screen_width 480
screen_height 320
scale 1
