{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "b",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					],
					"text": "ctl_cycle_b"
				}
			}
		],
		"lines": []
	}
}