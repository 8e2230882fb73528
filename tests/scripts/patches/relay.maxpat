{
	"patcher": {
		"fileversion": 1,
		"appversion": {
			"major": 8
		},
		"rect": [
			0,
			0,
			600,
			400
		],
		"boxes": [
			{
				"box": {
					"id": "i",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "o",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						100,
						60.0,
						22.0
					]
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"i",
						0
					],
					"destination": [
						"o",
						0
					]
				}
			}
		]
	}
}